/*
 * Converts between picture images and one-bit bitmaps. Going in, a file is read with QImageReader,
 * drawn over the paper colour so that its transparent pixels become paper, and only pixels that
 * are then exactly black become ink. Going out, imageFromMono paints ink over the paper colour at
 * one pixel per bit, while pictureImage paints it over white and scales it for a picture box. The
 * functions share no state.
 */
#include "compose/ui/BitmapImage.h"

#include <QImageReader>
#include <QPainter>

namespace compose {

sms::MonoBitmap monoFromImage(const QImage& image, int width, int height)
{
    sms::MonoBitmap out(width, height);
    // A null bitmap is handed back at once, before any canvas is made.
    if (out.isNull())
        return out;
    QImage canvas(width, height, QImage::Format_RGB32);
    // Paper goes down first, so the canvas area the image does not reach, and any transparent
    // pixel blended over it, stays paper instead of reading as black.
    canvas.fill(paperColour());
    if (!image.isNull()) {
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // One image pixel to one canvas pixel, whatever the file's DPI.
        QImage source = image.convertToFormat(QImage::Format_ARGB32);
        source.setDevicePixelRatio(1.0);
        p.drawImage(QPoint(0, 0), source);
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        // The alpha byte is masked off and only RGB 0,0,0 sets ink, so a pixel of 0x010000 stays
        // paper.
        for (int x = 0; x < width; ++x)
            if ((line[x] & 0xFFFFFF) == 0)
                out.setPixel(x, y, true);
    }
    return out;
}

QImage imageFromMono(const sms::MonoBitmap& bitmap)
{
    // qMax keeps the image non-empty: a 0 x 0 bitmap gives a 1 x 1 paper image.
    QImage image(qMax(1, bitmap.width()), qMax(1, bitmap.height()), QImage::Format_RGB32);
    image.fill(paperColour());
    const QRgb ink = qRgb(0, 0, 0);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y))
                image.setPixel(x, y, ink);
    return image;
}

bool loadMonoBitmap(const QString& path, int width, int height, sms::MonoBitmap* out, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    // Only the top-left corner is used; a huge file is refused rather than
    // decoded whole.
    const QSize size = reader.size();
    // The header size is checked before decoding, and the product is taken in qint64 so it cannot
    // overflow. The limit is 67,108,864 pixels, so a 10000 x 10000 file (100,000,000) is refused.
    // When the header gives no size, the check is skipped and the read goes ahead.
    if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1024 * 1024) {
        *error = QStringLiteral("Invalid picture");
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("Invalid picture");
        return false;
    }
    *out = monoFromImage(image, width, height);
    return true;
}

QImage pictureImage(const sms::MonoBitmap& bitmap, int zoom)
{
    // Each ink bit fills a zoom x zoom block. At zoom 3, bit (2,1) covers x 6..8 and y 3..5.
    zoom = qMax(1, zoom);
    QImage image(bitmap.width() * zoom, bitmap.height() * zoom, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y))
                for (int dy = 0; dy < zoom; ++dy)
                    for (int dx = 0; dx < zoom; ++dx)
                        image.setPixel(x * zoom + dx, y * zoom + dy, qRgb(0, 0, 0));
    return image;
}

} // namespace compose
