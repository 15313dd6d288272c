#pragma once
// The deletion confirmation: "Yes" answers False (delete), "No" answers True. "No" is
// the default button and has the focus, so Enter keeps the record; closing the box in
// any other way keeps it too.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QLabel;
class TulnXPButton;

// What the deletion confirmations share: the picture, the sentence with its bold word
// and the two buttons. `extraHeight` twips of room are left above the buttons.
class DeletionPrompt : public AnswerDialog {
  Q_OBJECT

 public:
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  TulnXPButton* Command1;  // Yes
  TulnXPButton* Command2;  // No

 protected:
  DeletionPrompt(const char* name, int extraHeight);
  void showEvent(QShowEvent* event) override;
  static constexpr int kTextTop = 1500;  // where extra text of a variant starts
};

class Delconfirm : public DeletionPrompt, public DefaultInstance<Delconfirm> {
  Q_OBJECT

 public:
  Delconfirm();
};
