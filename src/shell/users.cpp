/*
 * Loads the program's accounts from the users file, checks a typed login against them and writes
 * them back. Bytes become a flat list of items, and fillTable spreads these over the shared
 * userTable, whose fields stay scrambled until a method needs one in plain form. LoadUsersFile
 * refuses a file whose count and contents disagree, while ReadUserAccounts takes whatever complete
 * accounts it finds. LoginCheck keeps the matched name, so RelocateLoggedInUser can set userIndex
 * anew once the table has been rewritten.
 */
#include "shell/users.h"

#include "common/msgbox.h"
#include "common/registry.h"
#include "common/mainfrm.h"
#include "platform/files/safewrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <openssl/evp.h>

namespace {

// Start of the running key in ScrambleField; another value would make the fields of existing users
// files unreadable.
constexpr int kScrambleKey = 128;
// Used for new hashes only: parseHash takes a salt of any length but zero, so hashes with another
// salt size stay valid.
constexpr int kSaltBytes = 16;
// Unlike the salt size this is fixed by the stored data: parseHash rejects a hash of any other
// length.
constexpr int kHashBytes = 32;
// A stored count above this is not ours: a damaged file must not make a login take minutes.
constexpr int kMaxIterations = 2 * kPasswordIterations;
// The longest name a user can type; a longer stored name is damage and is not compared.
constexpr int kLongestUserName = 128;
// The pattern in parseHash spells this tag out again, so both must change together.
const char* const kHashTag = "PBKDF2-SHA256";
const char* const kDefaultInitialCredentials = "qorvu";

// The name the logged-in account was found under, to find it again after a rewrite.
QString g_loggedInName;

// Without the "=" padding, which the pattern in parseHash does not admit: 16 salt bytes give 22
// characters, 32 hash bytes give 43.
QByteArray base64(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
}

// PBKDF2-HMAC-SHA256. OpenSSL's runs about five times faster than Qt's, which the
// user waits for at every login.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  // Folding to upper case before hashing is what makes hashed passwords case-blind;
  // PasswordMatches folds an old plain password the same way, so hashing it later does not change
  // which input fits.
  const QByteArray secret = password.toUpper().toUtf8();
  QByteArray key(kHashBytes, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                        EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1)
    return QByteArray();  // never equal to a stored hash, so the login is refused
  return key;
}

struct ParsedHash {
  int iterations = 0;
  QByteArray salt, hash;
};

// The pattern limits the count to 8 digits, so toInt cannot overflow; the range check then accepts
// 1 to 620000 (twice kPasswordIterations). *out may be partly filled when the result is false.
bool parseHash(const QString& field, ParsedHash* out) {
  static const QRegularExpression shape(
      QStringLiteral("^PBKDF2-SHA256\\$(\\d{1,8})\\$([A-Za-z0-9+/]+)\\$([A-Za-z0-9+/]+)$"));
  const auto m = shape.match(field);
  if (!m.hasMatch()) return false;
  out->iterations = m.captured(1).toInt();
  out->salt = QByteArray::fromBase64(m.captured(2).toLatin1());
  out->hash = QByteArray::fromBase64(m.captured(3).toLatin1());
  return out->iterations > 0 && out->iterations <= kMaxIterations && !out->salt.isEmpty() &&
         out->hash.size() == kHashBytes;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a hash agreed.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The items of the file: comma- or line-separated, blanks before an item skipped.
// Blank lines separate nothing.
QStringList fileItems(const QByteArray& bytes) {
  // Latin-1 turns each byte into the character of the same value, which ScrambleField needs to get
  // the plain text back.
  QString text = QString::fromLatin1(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList items;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty()) continue;
    for (QString item : line.split(QLatin1Char(','))) {
      // Only space and tab are skipped, not what trimmed() would take: a plain space at the start
      // of a field scrambles to 0x20 ^ 0x80 = 0xA0, a no-break space, which belongs to the field.
      int i = 0;
      while (i < item.size() && (item.at(i) == QLatin1Char(' ') || item.at(i) == QLatin1Char('\t'))) ++i;
      items << item.mid(i);
    }
  }
  return items;
}

// False only when the file cannot be opened; an empty file gives true and no bytes, which the
// callers must handle.
bool readFile(QByteArray* bytes) {
  QFile f(UsersFilePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.readAll();
  return true;
}

void clearTable() {
  for (auto& row : userTable)
    for (auto& field : row) field.clear();
  userCount = 0;
}

// Item 0 is the count line, so account i starts at item 1 + (i - 1) * 3; account 2 takes items 4,
// 5 and 6. The caller must make sure that there are at least 1 + count * 3 items when count is
// above 0.
void fillTable(const QStringList& items, int count) {
  clearTable();
  for (int i = 1; i <= count; ++i)
    for (int f = 0; f < 3; ++f) userTable[i][f] = items.at(1 + (i - 1) * 3 + f);
  userCount = count;
}

QString accountLine(const QString& name, const QString& password, const QString& role) {
  return name + QLatin1Char(',') + password + QLatin1Char(',') + role;
}

void refuseUsersFile(const QString& why) {
  MsgBox(QStringLiteral("The users file ") + UsersFilePath() + QStringLiteral(" cannot be read: ") + why +
             QStringLiteral("\n\nThe program cannot continue. Restore the file from a backup, or ask your "
                            "administrator."),
         vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Users File"));
}

}  // namespace

// XORs each character with a key that grows by one per position, so a second pass restores the
// text. "AB" gives 0x41 ^ 0x80 = 0xC1 and 0x42 ^ 0x81 = 0xC3. From the 129th character on the key
// exceeds 255 and the result no longer fits into one Latin-1 byte, hence the limit in
// IsStorableField.
QString ScrambleField(const QString& text) {
  QString out;
  out.reserve(text.size());
  int key = kScrambleKey;
  for (const QChar c : text) {
    out += QChar(static_cast<char16_t>((c.unicode() ^ key) & 0xFFFF));
    key = (key + 1) & 0xFFFF;
  }
  return out;
}

QString UsersFilePath() { return programFolder + QStringLiteral("/Users.Set"); }

QString InitialCredentials() {
  const QString value =
      ReadStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("INITIALCREDENTIALS"),
                        QString::fromLatin1(kDefaultInitialCredentials))
          .trimmed();
  // A setting that is blank, too long or not printable ASCII could not be stored as a field, so
  // the built-in default replaces it.
  return value.isEmpty() || !IsStorableField(value) ? QString::fromLatin1(kDefaultInitialCredentials) : value;
}

// The fresh salt makes two hashes of one password differ, so fields must be compared through
// PasswordMatches, never as text. With the default count the result has 13 + 1 + 6 + 1 + 22 + 1 +
// 43 = 87 characters, within the 128 that ScrambleField keeps in single bytes.
QString HashPassword(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return QString::fromLatin1(kHashTag) + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
         QString::fromLatin1(base64(salt)) + QLatin1Char('$') +
         QString::fromLatin1(base64(derive(password, salt, iterations)));
}

bool IsPasswordHash(const QString& plainField) {
  ParsedHash parsed;
  return parseHash(plainField, &parsed);
}

// Tries the field as a hash first, using the salt and count stored in it, so hashes made with
// another count still work. A field without the tag is taken as an old plain password.
bool PasswordMatches(const QString& plainField, const QString& typed) {
  ParsedHash parsed;
  if (parseHash(plainField, &parsed))
    return constantTimeEqual(derive(typed, parsed.salt, parsed.iterations), parsed.hash);
  if (plainField.startsWith(QLatin1String(kHashTag))) return false;  // a damaged hash matches nothing
  return plainField.toUpper() == typed.toUpper();
}

bool IsStorableField(const QString& text) {
  if (text.size() > 128) return false;
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

// The scrambled fields are bytes of the Windows code page, so the file is written
// byte for byte (never as UTF-8) and replaced whole.
static bool writeUsersLines(const QStringList& lines, QString* error = nullptr) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toLatin1() + "\r\n";
  return files::writeFile(UsersFilePath(), bytes, error);
}

bool LoadUsersFile() {
  const QString path = UsersFilePath();
  if (!QFileInfo::exists(path)) {
    const QString initial = InitialCredentials();
    QString why;
    // The first account gets the same text as name and password, the latter already hashed. The
    // new file is then read back through the same checks as an existing one.
    if (!writeUsersLines({QStringLiteral("1"), accountLine(ScrambleField(initial), ScrambleField(HashPassword(initial)),
                                                           ScrambleField(QString::fromLatin1(kInitialRole)))},
                         &why)) {
      refuseUsersFile(QStringLiteral("it does not exist and cannot be created. ") + why);
      return false;
    }
  }
  QByteArray bytes;
  if (!readFile(&bytes)) {
    refuseUsersFile(QStringLiteral("it cannot be opened."));
    return false;
  }
  const QStringList items = fileItems(bytes);
  bool ok = false;
  // An empty file leaves ok false and is refused like a count line that is not a number.
  const int count = items.isEmpty() ? 0 : items.first().trimmed().toInt(&ok);
  if (!ok || count < 0 || count > kMaxUserAccounts) {
    refuseUsersFile(QStringLiteral("its first line is not a number of accounts from 0 to 100."));
    return false;
  }
  // Two accounts need 1 + 2 * 3 = 7 items; fewer would make fillTable read past the end of the
  // list.
  if (items.size() < 1 + count * 3) {
    refuseUsersFile(QStringLiteral("it names ") + QString::number(count) +
                    QStringLiteral(" accounts but holds fewer."));
    return false;
  }
  // The next save would drop the accounts past the count without a word.
  if (items.size() > 1 + count * 3) {
    refuseUsersFile(QStringLiteral("it names ") + QString::number(count) + QStringLiteral(" accounts but holds more."));
    return false;
  }
  fillTable(items, count);
  return true;
}

bool ReadUserAccounts() {
  QByteArray bytes;
  if (!readFile(&bytes)) {
    clearTable();
    return false;
  }
  const QStringList items = fileItems(bytes);
  // The division drops an incomplete last account: 9 items give 8 / 3 = 2 accounts. The count line
  // is skipped unread.
  const int complete = qMin(kMaxUserAccounts, static_cast<int>((items.size() - 1) / 3));
  fillTable(items, qMax(0, complete));
  return true;
}

bool WriteUsersFile(QString* error) {
  QStringList lines{QLatin1Char(' ') + QString::number(userCount) + QLatin1Char(' ')};
  for (int i = 1; i <= userCount; ++i) {
    const QString plain = ScrambleField(userTable[i][1]);
    // The new hash also goes into userTable, and stays there even if the write below fails. Fields
    // that are hashes already keep their salt and value.
    if (!IsPasswordHash(plain)) userTable[i][1] = ScrambleField(HashPassword(plain));
    lines << accountLine(userTable[i][0], userTable[i][1], userTable[i][2]);
  }
  return writeUsersLines(lines, error);
}

// The first entry with the typed name decides, whatever its password check gives; a later entry of
// the same name is not tried. Names are compared without regard to case.
void LoginCheck(const QString& typedName, const QString& typedPassword) {
  const QString wanted = typedName.toUpper();
  for (int i = 1; i <= userCount; ++i) {
    if (userTable[i][0].size() > kLongestUserName) continue;  // scrambling keeps the length
    const QString name = ScrambleField(userTable[i][0]);
    if (name.toUpper() != wanted) continue;
    if (PasswordMatches(ScrambleField(userTable[i][1]), typedPassword)) {
      loginOk = true;
      userRole = ScrambleField(userTable[i][2]);
      userIndex = i;
      g_loggedInName = name;
    } else {
      loginOk = false;
    }
    return;
  }
}

// The default of 0 leaves nobody out, because entries start at 1. The role must be exactly
// "ADMIN", in capitals.
int AdministratorCount(int except) {
  int admins = 0;
  for (int i = 1; i <= userCount && i <= kMaxUserAccounts; ++i)
    if (i != except && ScrambleField(userTable[i][2]) == QLatin1String(kInitialRole)) ++admins;
  return admins;
}

void RefuseLeavingNoAdministrator() {
  MsgBox(QStringLiteral("At least one user must keep the access ADMIN, or nobody could manage the users again. "
                        "The change was not made."),
         vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Last Administrator"));
}

void RelocateLoggedInUser() {
  if (!loginOk) return;
  // Set before the search, so an account that is gone leaves 0, which is no entry of the table.
  userIndex = 0;
  for (int i = 1; i <= userCount; ++i) {
    if (ScrambleField(userTable[i][0]).toUpper() == g_loggedInName.toUpper()) {
      userIndex = i;
      return;
    }
  }
}
