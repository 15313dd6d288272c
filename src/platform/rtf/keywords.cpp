/*
 * Maps each control word the reader knows to a Kw and, for words that stand for one character, to
 * that character. Lexer::word looks a name up once its letters and parameter are split off. A name
 * not found counts as K_none, which is ignored, or skips its whole group when it follows \*.
 * Synonyms share one Kw, so the code acting on words needs one case per meaning.
 */
#include "platform/rtf/keywords.h"

namespace rtf::detail {

// A function-local static: C++ runs the lambda once even when threads race for the first call, and
// nothing changes the map afterwards, so callers may keep the reference.
const std::unordered_map<std::string_view, KwInfo>& keywords() {
  static const std::unordered_map<std::string_view, KwInfo> table = [] {
    std::unordered_map<std::string_view, KwInfo> t;
    // Names match exactly, case included, and a word given twice keeps its last meaning. The lexer
    // blanks names longer than kMaxWordLength before lookup, so a longer one added here would
    // never be found.
    auto add = [&](std::initializer_list<std::string_view> words, Kw kw) {
      for (auto w : words) t[w] = {kw};
    };
    add({"fonttbl"}, K_fonttbl);
    add({"colortbl"}, K_colortbl);
    add({"pict"}, K_pict);
    // \shppict after \* leaves the destination alone, so the \pict inside is read, while
    // \nonshppict skips its group; reading both could show one picture twice.
    add({"shppict"}, K_shppict);
    add({"nonshppict"}, K_nonshppict);
    add({"upr"}, K_upr);
    add({"ud"}, K_ud);
    add({"fldinst"}, K_fldinst);
    add({"bin"}, K_bin);
    // Destinations whose content is not text of the document, \* or not.
    add({"stylesheet",
         "info",
         "header",
         "headerl",
         "headerr",
         "headerf",
         "footer",
         "footerl",
         "footerr",
         "footerf",
         "footnote",
         "xe",
         "tc",
         "txe",
         "rxe",
         "pn",
         "objdata",
         "objclass",
         "listtable",
         "listoverridetable",
         "revtbl",
         "rsidtbl",
         "filetbl",
         "themedata",
         "colorschememapping",
         "datastore",
         "latentstyles",
         "generator",
         "mmathPr",
         "xmlnstbl",
         "annotation",
         "atnid",
         "atnauthor",
         "bkmkstart",
         "bkmkend",
         "template",
         "docvar",
         "userprops",
         "pgdsctbl",
         "background",
         "shpinst",
         "nesttableprops",
         "fchars",
         "lchars",
         "ftnsep",
         "ftnsepc",
         "ftncn",
         "aftnsep",
         "aftnsepc",
         "aftncn",
         "pnseclvl",
         "listpicture",
         "protusertbl",
         "wgrffmtfilter",
         "passwordhash",
         "private",
         "macro",
         "falt",
         "panose",
         "fname",
         "picprop",
         "blipuid"},
        K_skipdest);
    add({"ansi"}, K_ansi);
    add({"mac"}, K_mac);
    add({"pc"}, K_pc);
    add({"pca"}, K_pca);
    add({"ansicpg"}, K_ansicpg);
    add({"deff"}, K_deff);
    add({"deftab"}, K_deftab);
    add({"plain"}, K_plain);
    add({"f"}, K_f);
    add({"fs"}, K_fs);
    add({"b"}, K_b);
    add({"i"}, K_i);
    add({"ul", "ulw", "uldb", "ulth"}, K_ul);
    add({"ulnone"}, K_ulnone);
    add({"uld", "ulthd"}, K_uldot);
    add({"uldash", "ulthdash", "ulldash", "ulthldash"}, K_uldash);
    add({"uldashd", "ulthdashd"}, K_uldashdot);
    add({"uldashdd", "ulthdashdd"}, K_uldashdotdot);
    add({"ulwave", "ulhwave", "ululdbwave"}, K_ulwave);
    add({"strike", "striked"}, K_strike);
    add({"cf"}, K_cf);
    add({"cb", "chcbpat"}, K_cb);
    add({"highlight"}, K_highlight);
    add({"super"}, K_super);
    add({"sub"}, K_sub);
    add({"nosupersub"}, K_nosupersub);
    add({"up"}, K_up);
    add({"dn"}, K_dn);
    add({"paperw"}, K_paperw);
    add({"paperh"}, K_paperh);
    add({"margl"}, K_margl);
    add({"margr"}, K_margr);
    add({"margt"}, K_margt);
    add({"margb"}, K_margb);
    add({"v"}, K_v);
    add({"pard"}, K_pard);
    add({"ql"}, K_ql);
    add({"qc"}, K_qc);
    add({"qr"}, K_qr);
    add({"qj", "qd"}, K_qj);
    add({"li", "lin"}, K_li);
    add({"ri", "rin"}, K_ri);
    add({"fi"}, K_fi);
    add({"sb"}, K_sb);
    add({"sa"}, K_sa);
    add({"sl"}, K_sl);
    add({"slmult"}, K_slmult);
    add({"tx"}, K_tx);
    add({"tqr"}, K_tqr);
    add({"tqc"}, K_tqc);
    add({"tqdec"}, K_tqdec);
    add({"pagebb"}, K_pagebb);
    add({"par"}, K_par);
    add({"line"}, K_line);
    add({"tab"}, K_tab);
    add({"page"}, K_page);
    add({"sect"}, K_sect);
    add({"cell", "nestcell"}, K_cell);
    add({"row", "nestrow"}, K_row);
    add({"u"}, K_u);
    add({"uc"}, K_uc);
    add({"fcharset"}, K_fcharset);
    add({"cpg"}, K_cpg);
    add({"red"}, K_red);
    add({"green"}, K_green);
    add({"blue"}, K_blue);
    add({"pngblip"}, K_pngblip);
    add({"jpegblip"}, K_jpegblip);
    add({"dibitmap"}, K_dibitmap);
    // The formats share one Kw; only Word::name still tells them apart.
    add({"wbitmap", "wmetafile", "emfblip", "macpict", "pmmetafile"}, K_unsupportedpict);
    add({"picw"}, K_picw);
    add({"pich"}, K_pich);
    add({"picwgoal"}, K_picwgoal);
    add({"pichgoal"}, K_pichgoal);
    add({"picscalex"}, K_picscalex);
    add({"picscaley"}, K_picscaley);
    // The lexer adds these to visible text by itself, without textWord(). Each must fit one
    // char16_t.
    const std::pair<std::string_view, char16_t> chars[] = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        {"zwbo", 0x200B},    {"zwnbo", 0x2060},     {"ltrmark", 0x200E},   {"rtlmark", 0x200F}};
    for (auto [w, c] : chars) t[w] = {K_char, c};
    return t;
  }();
  return table;
}

}  // namespace rtf::detail
