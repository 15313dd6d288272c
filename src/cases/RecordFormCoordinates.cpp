/*
 * Opens the modal coordinate lookup on a position held in one field of the current row, then
 * stores the typed position or opens the web map, depending on how the dialog ended. Values pass
 * both ways through the shared lookupLatitude, lookupLongitude and coordLookupMode: they are
 * filled before the dialog is created and copied before it is unloaded.
 */
#include "cases/RecordForm.h"

#include "common/mainfrm.h"
#include "common/roleguard.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "parcels/ccalc.h"
#include "parcels/webmap.h"

#include <QApplication>

namespace {
QString lineBreak() { return QStringLiteral("\r\n"); }
}  // namespace

// ---------------------------------------------------------------------------------
// The coordinate lookup (case window, adjacent owners)
// ---------------------------------------------------------------------------------
void RecordForm::coordinateLookup(const QString& field, int width) {
  if (m_state == FormState::Add || m_state == FormState::Edit || m_state == FormState::Find) return;
  const bool current = datPrimaryRS.hasCurrentRow() && !dbisempty();
  // Without a current row the shared position is left untouched, so the lookup still opens, on
  // whatever was there before.
  if (current) {
    const QVariant stored = datPrimaryRS.value(field);
    const QString text = stored.toString();
    const int comma = text.indexOf(QLatin1Char(','));
    // "42.65,-73.75,x" gives latitude "42.65" and longitude "-73.75". Text without a comma becomes
    // the latitude with an empty longitude, and NULL empties both.
    lookupLatitude = stored.isNull() ? QString() : comma < 0 ? text : text.left(comma);
    lookupLongitude = stored.isNull() || comma < 0 ? QString() : text.mid(comma + 1).section(QLatin1Char(','), 0, 0);
  }
  // The lookup reads the position when it loads.
  if (ccalc::exists()) ccalc::unload();
  ccalc* lookup = ccalc::instance();
  lookup->Command2->setEnabled(current && !readOnlyUser);
  // Cleared first, so a dialog closed without a choice leaves 0 and neither branch below runs.
  coordLookupMode = 0;
  lookup->exec();
  const int mode = coordLookupMode;
  const QString latitude = lookupLatitude, longitude = lookupLongitude;
  ccalc::unload();
  if (mode == 1) {
    if (!current || ReadOnlyUserRefused()) return;
    const QString tag = FormatCoordinateTag(latitude, longitude, width);
    if (tag.isEmpty()) {
      MsgBox(
          QStringLiteral("The position ") + latitude + QLatin1Char(',') + longitude +
              QStringLiteral(
                  " cannot be stored: the latitude and the longitude must be numbers, together at most %1 characters.")
                  .arg(width),
          vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Tag Position"));
      return;
    }
    // Only the position is written: the row's user and time stamp stay as they were.
    if (!datPrimaryRS.setValue(field, tag) || !datPrimaryRS.update()) {
      // The error is copied before cancelUpdate drops the pending change, because both the message
      // and the test for a changed row need it.
      const db::Error why = datPrimaryRS.lastError();
      datPrimaryRS.cancelUpdate();
      MsgBox(QStringLiteral("The position could not be stored:") + lineBreak() + why.text,
             vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Tag Position"));
      // What another workstation saved is shown, so the next try is made against it.
      if (why.kind == db::ErrorKind::Changed) ShowCurrentRecord();
      return;
    }
    QApplication::processEvents();
  } else if (mode == 2) {
    OpenWebMap(latitude, longitude);
  }
}
