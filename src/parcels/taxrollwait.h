#pragma once
// The wait window of the tax-roll passes (import, synchronisation, conversion): the
// shared TaskFrm with a message and its bar, whose width the pass sets in twips after
// each step. Window events run while a pass works, but only a few times a second,
// so a pass over 200 000 lines is not spent repainting.

#include <QElapsedTimer>
#include <QString>
#include <functional>

class TaxRollWait {
 public:
  explicit TaxRollWait(const QString& message);  // shows the wait window, bar at 0
  ~TaxRollWait();                                // closes it
  TaxRollWait(const TaxRollWait&) = delete;
  TaxRollWait& operator=(const TaxRollWait&) = delete;

  void setBar(double twips);  // the bar's width; lets window events run now and then
  void pump();                // lets window events run now and then
  double bar() const { return m_bar; }

  // Tests watch every width a pass sets (message, twips).
  using Observer = std::function<void(const QString&, double)>;
  static void setObserver(Observer observer);

 private:
  QString m_message;
  double m_bar = 0;
  int m_shownPixels = -1;
  QElapsedTimer m_sincePump;
};

// Importing and synchronising change shared tables and belong to the administrator:
// for anyone else this says so (titled " Administrator Only") and gives true.
bool AdminOnlyRefused(const QString& what);
