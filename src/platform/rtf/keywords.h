#pragma once
// The control words the reader acts on, shared by the full reader and the quick scan of
// a document's text: both must take the same words for destinations, characters and
// breaks, or the scan would tell a search something the decoded text does not hold.

#include <QtGlobal>

#include <string_view>
#include <unordered_map>

namespace rtf::detail {

constexpr int kMaxFonts = 4096;
constexpr int kMaxFontName = 255;
constexpr int kMaxWordLength = 32;  // no word of ours is longer

enum Kw : quint8 {
  K_none,
  // structure
  K_fonttbl,
  K_colortbl,
  K_pict,
  K_shppict,
  K_nonshppict,
  K_upr,
  K_ud,
  K_fldinst,
  K_bin,
  K_skipdest,
  // document
  K_ansi,
  K_mac,
  K_pc,
  K_pca,
  K_ansicpg,
  K_deff,
  K_deftab,
  // characters
  K_plain,
  K_f,
  K_fs,
  K_b,
  K_i,
  K_ul,
  K_ulnone,
  K_uldot,
  K_uldash,
  K_uldashdot,
  K_uldashdotdot,
  K_ulwave,
  K_strike,
  K_cf,
  K_cb,
  K_highlight,
  K_super,
  K_sub,
  K_nosupersub,
  K_up,
  K_dn,
  K_v,
  K_paperw,
  K_paperh,
  K_margl,
  K_margr,
  K_margt,
  K_margb,
  // paragraphs
  K_pard,
  K_ql,
  K_qc,
  K_qr,
  K_qj,
  K_li,
  K_ri,
  K_fi,
  K_sb,
  K_sa,
  K_sl,
  K_slmult,
  K_tx,
  K_tqr,
  K_tqc,
  K_tqdec,
  K_pagebb,
  // special characters and breaks
  K_par,
  K_line,
  K_tab,
  K_page,
  K_sect,
  K_cell,
  K_row,
  K_u,
  K_uc,
  K_char,
  // font table, colour table, pictures
  K_fcharset,
  K_cpg,
  K_red,
  K_green,
  K_blue,
  K_pngblip,
  K_jpegblip,
  K_dibitmap,
  K_unsupportedpict,
  K_picw,
  K_pich,
  K_picwgoal,
  K_pichgoal,
  K_picscalex,
  K_picscaley,
};

struct KwInfo {
  Kw kw;
  char16_t ch = 0;  // for K_char
};

// Every word the reader knows, with what it is.
const std::unordered_map<std::string_view, KwInfo>& keywords();

inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace rtf::detail
