/*
 * Lists scanners through SANE, remembers the one picked and scans one page into a BMP file. A scan
 * opens the device, sets its options, reads one frame or several, merges them into one image,
 * encodes that in memory and writes it out. SANE is entered only under one mutex and between a
 * start and a stop of the library, so its lists and handles end with the call; names are copied
 * into Qt strings first. The same mutex guards the pick and the cached answer on availability. It
 * is not recursive: a function that takes it must not be called while it is held.
 */
#include "platform/scan/scanner.h"

#include "platform/files/safewrite.h"

#include <QFile>
#include <QImage>
#include <QMutex>
#include <QBuffer>
#include <cmath>
#include <cstring>
#include <optional>

#include <sane/sane.h>
#include <sane/saneopts.h>

namespace scan {

namespace {

QMutex g_lock;  // SANE is not safe to enter from two threads at once
// Empty until available() has asked, and again after resetAvailability().
std::optional<bool> g_available;
QString g_selected;

// One sane_init .. sane_exit bracket.
struct Session {
  // Tells the callers and the destructor whether the start succeeded.
  SANE_Status status;
  Session() {
    SANE_Int version = 0;
    status = sane_init(&version, nullptr);
  }
  // Callers declare the lock before the session, so this runs while the mutex is still held:
  // locals are destroyed in reverse order.
  ~Session() {
    if (status == SANE_STATUS_GOOD) sane_exit();
  }
};

QString statusText(SANE_Status status) { return QString::fromLocal8Bit(sane_strstatus(status)); }

// Needs a started session and the lock held by the caller. A failure also gives an empty list, so
// only `error` tells it from no scanner found.
std::vector<Device> listDevices(QString* error) {
  std::vector<Device> out;
  const SANE_Device** list = nullptr;
  const SANE_Status status = sane_get_devices(&list, SANE_TRUE);
  if (status != SANE_STATUS_GOOD) {
    if (error) *error = statusText(status);
    return out;
  }
  // The array ends with a null pointer and belongs to SANE.
  for (int i = 0; list && list[i]; ++i)
    out.push_back({QString::fromLocal8Bit(list[i]->name), QString::fromLocal8Bit(list[i]->vendor),
                   QString::fromLocal8Bit(list[i]->model), QString::fromLocal8Bit(list[i]->type)});
  return out;
}

// Sets an option by name when the device has it and it can be set; a value the device
// does not take is passed over (the device keeps its own).
SANE_Status setOption(SANE_Handle handle, const QString& name, const QVariant& value) {
  const QByteArray key = name.toLatin1();
  // Option 0 holds the number of options, so the search starts at 1; the first index without a
  // descriptor ends it.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
    if (!d) return SANE_STATUS_UNSUPPORTED;
    if (!d->name || key != d->name) continue;
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return SANE_STATUS_UNSUPPORTED;
    // At least one word long, so that the word copies below stay inside it whatever size the
    // option reports.
    QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)), '\0');
    switch (d->type) {
      case SANE_TYPE_BOOL: {
        const SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        std::memcpy(buffer.data(), &w, sizeof w);
        break;
      }
      case SANE_TYPE_INT: {
        const SANE_Word w = value.toInt();
        std::memcpy(buffer.data(), &w, sizeof w);
        break;
      }
      case SANE_TYPE_FIXED: {
        // Fixed-point with 16 fractional bits: 1.5 becomes 98304.
        const SANE_Word w = SANE_FIX(value.toDouble());
        std::memcpy(buffer.data(), &w, sizeof w);
        break;
      }
      case SANE_TYPE_STRING: {
        // Cut to leave the closing zero byte of the buffer in place: a size of 8 takes at most 7
        // characters.
        const QByteArray text = value.toString().toLatin1().left(d->size - 1);
        std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
        break;
      }
      default: return SANE_STATUS_UNSUPPORTED;
    }
    SANE_Int info = 0;
    return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
  }
}

// The value of a number option (0 when the device has no such option or gives none).
double optionValue(SANE_Handle handle, const char* name) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
    if (!d) return 0;
    if (!d->name || std::strcmp(d->name, name) != 0) continue;
    // Zero stands for no usable value; acquireToFile() then leaves the image's resolution alone.
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || !SANE_OPTION_IS_ACTIVE(d->cap)) return 0;
    QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)), '\0');
    if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD) return 0;
    SANE_Word w = 0;
    std::memcpy(&w, buffer.constData(), sizeof w);
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
  }
}

// Sets a range option to the low or high end of its range (the whole scan area).
void setToEnd(SANE_Handle handle, const char* name, bool high) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
    if (!d) return;
    if (!d->name || std::strcmp(d->name, name) != 0) continue;
    // Without a range there are no ends to take, and the device keeps its own value.
    if (d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return;
    const SANE_Word w = high ? d->constraint.range->max : d->constraint.range->min;
    // setOption() scales a fixed value itself, so the raw word is unscaled first; otherwise it
    // would be multiplied by 65536 twice.
    setOption(handle, QString::fromLatin1(name), d->type == SANE_TYPE_FIXED ? QVariant(SANE_UNFIX(w)) : QVariant(w));
    return;
  }
}

// One scanned frame into an image; SANE gives lines of grey, RGB or single colours.
struct Frame {
  SANE_Parameters p{};
  // Raw lines one after another, each bytes_per_line long.
  QByteArray data;
};

// A three-pass scanner sends one frame for each colour; they are laid over each other in one image
// whose size comes from the first frame.
QImage toImage(const std::vector<Frame>& frames) {
  if (frames.empty()) return {};
  const SANE_Parameters& p = frames.front().p;
  const int width = p.pixels_per_line;
  // A device that does not know the length reports no positive line count, so it follows from the
  // data: 255000 bytes at 2550 a line give 100 lines.
  const int lines = p.lines > 0 ? p.lines : int(frames.front().data.size() / std::max(1, p.bytes_per_line));
  if (width <= 0 || lines <= 0) return {};
  QImage image(width, lines, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (const Frame& f : frames) {
    const int bpl = f.p.bytes_per_line;
    // Stops at the last whole line: 5200 bytes at 2550 a line give two. The widening to qsizetype
    // keeps the product from overflowing an int.
    for (int y = 0; y < lines && qsizetype(y + 1) * bpl <= f.data.size(); ++y) {
      const auto* row = reinterpret_cast<const uchar*>(f.data.constData()) + qsizetype(y) * bpl;
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        auto sample = [&](int index) -> int {  // sample `index` of the line, as 0..255
          // The leftmost pixel is the highest bit and a set bit is black: sample 10 is bit 5 of
          // byte 1.
          if (f.p.depth == 1) return (row[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
          if (f.p.depth == 16) return row[index * 2 + 1];  // little-endian on this platform
          return row[index];
        };
        switch (f.p.format) {
          case SANE_FRAME_GRAY: {
            const int v = sample(x);
            out[x] = qRgb(v, v, v);
            break;
          }
          case SANE_FRAME_RGB: out[x] = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2)); break;
          // A single colour replaces its own channel and keeps the other two, so the three frames
          // may come in any order.
          case SANE_FRAME_RED: out[x] = qRgb(sample(x), qGreen(out[x]), qBlue(out[x])); break;
          case SANE_FRAME_GREEN: out[x] = qRgb(qRed(out[x]), sample(x), qBlue(out[x])); break;
          case SANE_FRAME_BLUE: out[x] = qRgb(qRed(out[x]), qGreen(out[x]), sample(x)); break;
        }
      }
    }
  }
  return image;
}

}  // namespace

QString Device::label() const {
  const QString what = (vendor + QLatin1Char(' ') + model).trimmed();
  return what.isEmpty() ? name : what + QStringLiteral(" (") + name + QLatin1Char(')');
}

std::vector<Device> devices(QString* error) {
  QMutexLocker lock(&g_lock);
  Session session;
  if (session.status != SANE_STATUS_GOOD) {
    if (error) *error = statusText(session.status);
    return {};
  }
  return listDevices(error);
}

// The lock is released around the probe because devices() takes it itself. Two threads may both
// probe, one after the other; the later answer stays.
bool available() {
  {
    QMutexLocker lock(&g_lock);
    if (g_available) return *g_available;
  }
  // A failed start counts as no scanner, and that answer is cached too.
  const bool any = !devices().empty();
  QMutexLocker lock(&g_lock);
  g_available = any;
  return any;
}

void resetAvailability() {
  QMutexLocker lock(&g_lock);
  g_available.reset();
}

QString selectedDevice() {
  QMutexLocker lock(&g_lock);
  return g_selected;
}

void setSelectedDevice(const QString& name) {
  QMutexLocker lock(&g_lock);
  g_selected = name;
}

int acquireToFile(const QString& path, QString* error, const QString& device, const QMap<QString, QVariant>& options) {
  // Read before the lock is taken, since selectedDevice() locks the same mutex and would wait
  // forever.
  QString name = device.isEmpty() ? selectedDevice() : device;
  QMutexLocker lock(&g_lock);
  // Turns a status of 0 into -1, because 0 means success to the caller.
  const auto fail = [&](int status, const QString& why) {
    if (error) *error = why;
    return status == 0 ? -1 : status;
  };
  Session session;
  if (session.status != SANE_STATUS_GOOD)
    return fail(session.status, QStringLiteral("Scanning is not available: ") + statusText(session.status));
  if (name.isEmpty()) {
    // Not devices(), which would lock again and open a second session.
    const auto list = listDevices(nullptr);
    if (list.empty()) return fail(-1, QStringLiteral("No scanner is attached to this computer."));
    name = list.front().name;
  }
  SANE_Handle handle = nullptr;
  SANE_Status status = sane_open(name.toLocal8Bit().constData(), &handle);
  if (status != SANE_STATUS_GOOD)
    return fail(status, QStringLiteral("The scanner %1 cannot be opened: %2").arg(name, statusText(status)));
  // The results of these settings are not checked: a device without colour or a settable area
  // scans with what it has.
  setOption(handle, QStringLiteral(SANE_NAME_SCAN_MODE), QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR));
  setOption(handle, QStringLiteral(SANE_NAME_SCAN_RESOLUTION), 150);
  setToEnd(handle, SANE_NAME_SCAN_TL_X, false);
  setToEnd(handle, SANE_NAME_SCAN_TL_Y, false);
  setToEnd(handle, SANE_NAME_SCAN_BR_X, true);
  setToEnd(handle, SANE_NAME_SCAN_BR_Y, true);
  // The map runs in key order, not in the order the options were added.
  for (auto it = options.begin(); it != options.end(); ++it) setOption(handle, it.key(), it.value());

  // What the device scans at, which may differ from what was asked: the file says so,
  // so that the page keeps its size when shown or printed.
  const double dpi = optionValue(handle, SANE_NAME_SCAN_RESOLUTION);
  std::vector<Frame> frames;
  for (;;) {
    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) break;
    Frame frame;
    // Asked after sane_start(), when the values are those of the actual frame rather than an
    // estimate.
    status = sane_get_parameters(handle, &frame.p);
    if (status != SANE_STATUS_GOOD) break;
    // A page is at most 20 000 pixels a side; a device claiming more is not believed.
    if (frame.p.pixels_per_line <= 0 || frame.p.pixels_per_line > 20000 || frame.p.lines > 20000) {
      status = SANE_STATUS_INVAL;
      break;
    }
    QByteArray chunk(64 * 1024, '\0');
    // Also bounds devices that announce no line count: at 7650 bytes a line it is 153 000 000
    // bytes.
    const qsizetype limit = qsizetype(frame.p.bytes_per_line) * 20000;
    for (;;) {
      SANE_Int got = 0;
      status = sane_read(handle, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &got);
      if (status != SANE_STATUS_GOOD) break;
      frame.data.append(chunk.constData(), got);
      if (frame.data.size() > limit) {
        status = SANE_STATUS_NO_MEM;
        break;
      }
    }
    // End of file is the normal end of a frame; any other status ends the whole scan.
    if (status != SANE_STATUS_EOF) break;
    status = SANE_STATUS_GOOD;
    const bool last = frame.p.last_frame;
    frames.push_back(std::move(frame));
    if (last) break;
  }
  // Reached from every exit of the loop, so the device is cancelled and closed before any return
  // and before the session ends.
  sane_cancel(handle);
  sane_close(handle);
  if (status != SANE_STATUS_GOOD) return fail(status, QStringLiteral("The scan failed: %1").arg(statusText(status)));
  QImage image = toImage(frames);
  if (image.isNull()) return fail(-1, QStringLiteral("The scanner delivered no picture."));
  if (dpi > 0 && dpi <= 100000) {
    // Dots per inch to dots per metre: 150 / 0.0254 is 5905.5, rounded to 5906.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  }
  // Encoded in memory first, so a failed encoding touches nothing at `path`.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) return fail(-1, QStringLiteral("The scan cannot be saved as %1.").arg(path));
  if (QString why; !files::writeFile(path, bytes, &why))
    return fail(-1, QStringLiteral("The scan cannot be saved as %1: %2").arg(path, why));
  return 0;
}

}  // namespace scan
