/*
 * Fills a document's placeholders from the current record and carries out the print command. The
 * button and the menu action both lead to doprint_Click, which fills the choice list, waits for
 * the modal dialog and acts on the answer left in dialogAnswer and printChoice. A letter with a
 * template file is merged; any other choice is matched to a built-in routine by its title.
 */
#include "cases/RecordForm.h"

#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"
#include "documents/PrintFrm.h"
#include "documents/ReplaceToken.h"
#include "documents/merge.h"
#include "documents/placeholders.h"

#include <QAction>

// ---------------------------------------------------------------------------------
// Placeholders
// ---------------------------------------------------------------------------------
void RecordForm::PlugVars(RichTextBox* target) {
  if (!target) return;
  // Without a loader the map already held is used again.
  m_map = m_desc.loadFieldMap ? m_desc.loadFieldMap() : m_map;
  FillCommonCodes(target);
  if (m_desc.plugVarsExtras) m_desc.plugVarsExtras(target);
  ReplaceToken(QStringLiteral("%proj"), currentProject, 1, target);
  QList<FieldPlaceholder> fields;
  for (const FieldEntry& e : m_map.entries())
    fields.append(FieldPlaceholder{e.field, m_desc.richPlaceholderFields.contains(e.field, Qt::CaseInsensitive)});
  // A count of 5 keeps the map's first five entries; zero or less keeps them all.
  if (m_desc.placeholderFieldCount > 0) fields = fields.mid(0, m_desc.placeholderFieldCount);
  FillFieldPlaceholders(
      target, fields, [this](const QString& f) { return datPrimaryRS.value(f); }, m_desc.placeholdersWithTime);
}

// =================================================================================
// Print command of every record window: the window's built-in printouts, then the
// letters of its template list, in the print dialog.
// =================================================================================
void RecordForm::buildPrintCommand() {
  connect(iPrint, &TulnXPButton::Click, this, &RecordForm::doprint_Click);
  connect(doprint, &QAction::triggered, this, &RecordForm::doprint_Click);
}

void RecordForm::doprint_Click() {
  const QList<RecordFormDescriptor::PrintChoice>& builtIn = m_desc.printChoices;
  if (builtIn.isEmpty()) return;
  constexpr int kDialogRoom = 15;  // entries the print dialog's list holds
  printChoiceCount = int(builtIn.size());
  // Choices are numbered from 1: three built-in titles take 1 to 3, which leaves 12 entries for
  // letters. Entries still free are cleared below, so no title of an earlier, longer list remains.
  for (int i = 0; i < builtIn.size(); ++i) printChoices[i + 1] = builtIn[i].title;
  labelListMode = false;
  const QList<TemplateEntry> letters =
      ReadTemplateList(TemplateListPath(m_desc.windowCode), kDialogRoom - int(builtIn.size()));
  for (const TemplateEntry& letter : letters) printChoices[++printChoiceCount] = letter.title;
  for (int i = printChoiceCount + 1; i <= kDialogRoom; ++i) printChoices[i].clear();
  PrintFrm::showModal();
  if (dialogAnswer) return;
  QString file;
  // A later entry without a file also overrides an earlier file of the same title.
  for (const TemplateEntry& letter : letters)  // the later of equal titles counts
    if (letter.title.toUpper() == printChoice) file = letter.file;
  if (!file.isEmpty()) {  // an entry without a template runs the built-in of its letters
    MergeLetter(file, m_desc.windowCode, m_desc.letterCase ? std::optional(m_desc.letterCase(this)) : std::nullopt);
    return;
  }
  // A choice of "Labels" is matched as LAB. Shorter choices match nothing, and the first fitting
  // title ends the search even if it has no routine.
  const QString picked = printChoice.left(3).toUpper();
  for (const RecordFormDescriptor::PrintChoice& choice : builtIn) {
    if (picked.size() == 3 && choice.title.left(3).toUpper() == picked) {
      if (choice.run) choice.run(this);
      return;
    }
  }
  // Not offered in the list above, these are reached when no built-in title fits, for instance by
  // a letter entry without a file.
  for (const RecordFormDescriptor::PrintChoice& choice : m_desc.unlistedPrintChoices) {
    if (picked.size() == 3 && choice.title.left(3).toUpper() == picked) {
      if (choice.run) choice.run(this);
      return;
    }
  }
}
