// The image file types a workbook accepts: the table's order and exact
// extensions, and each header reader on real and damaged files.
#include "ImageFileTypes.h"
#include "TempWorkDir.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

// Lets Qt's own image writer produce the bytes, so the probe meets real headers whose width and
// height are known. The single fill colour plays no part in the checks.
QByteArray encoded(const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The start of a GIF: the signature, then width and height as 16-bit numbers, low byte first. 320
// x 200 gives 40 01 C8 00. No image data follows, so it serves a header reader but not a decoder.
QByteArray gif(int width, int height)
{
    QByteArray b("GIF89a");
    b.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    return b + QByteArray(8, '\0');
}

// A TIFF with one directory: width as a SHORT, height as a LONG.
QByteArray tiff(bool little, int width, int height)
{
    // Writes the low n bytes of v in the file's byte order, in spite of its name. 70000 is
    // 0x00011170: 70 11 01 00 when little, 00 01 11 70 otherwise.
    const auto le = [little](quint32 v, int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out.append(char(little ? v >> (8 * i) : v >> (8 * (n - 1 - i))));
        return out;
    };
    // The length is given because both marks contain a NUL, at which a plain literal would be cut.
    QByteArray b = little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
    // The directory starts at offset 8, right after this header, and has two entries.
    b += le(8, 4) + le(2, 2);
    // An entry is tag, type, count and a four-byte value field. A SHORT fills the first two bytes
    // of that field in either byte order, so the padding comes after it.
    b += le(256, 2) + le(3, 2) + le(1, 4) + le(quint32(width), 2) + QByteArray(2, '\0');
    b += le(257, 2) + le(4, 2) + le(1, 4) + le(quint32(height), 4);
    // A next-directory offset of 0 ends the chain.
    return b + le(0, 4);
}

} // namespace

class TestImageFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        QStringList rows;
        // The loop stops after adding the row of type 0, so the closing entry with its empty
        // extension is compared as well.
        for (const ImageFileTypes::Entry *e = ImageFileTypes::table();; ++e) {
            rows << QStringLiteral("%1=%2").arg(QLatin1String(e->extension)).arg(e->type);
            if (e->type == 0)
                break;
        }
        QCOMPARE(rows, (QStringList{".gif=1", ".jpg=2", ".jpeg=3", ".png=4", ".tif=5", ".tiff=6", "=0"}));
    }

    void probe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::newRow("gif") << "a.gif" << gif(320, 200) << 1 << QSize(320, 200);
        QTest::newRow("jpg") << "a.jpg" << encoded("JPG", 432, 96) << 2 << QSize(432, 96);
        QTest::newRow("jpeg") << "b.jpeg" << encoded("JPG", 7, 300) << 3 << QSize(7, 300);
        QTest::newRow("png") << "a.png" << encoded("PNG", 640, 1) << 4 << QSize(640, 1);
        // 70000 does not fit in 16 bits, so the reader has to honour the LONG type of the height.
        QTest::newRow("tif, Intel order") << "a.tif" << tiff(true, 1000, 70000) << 5 << QSize(1000, 70000);
        QTest::newRow("tiff, Motorola order") << "a.tiff" << tiff(false, 12, 34) << 6 << QSize(12, 34);
        // The extension is compared exactly, and the header must agree.
        QTest::newRow("upper-case extension") << "A.PNG" << encoded("PNG", 5, 5) << 0 << QSize();
        QTest::newRow("no such extension") << "a.bmp" << encoded("BMP", 5, 5) << 0 << QSize();
        QTest::newRow("png named gif") << "b.gif" << encoded("PNG", 5, 5) << 0 << QSize();
        QTest::newRow("zero width") << "c.gif" << gif(0, 5) << 0 << QSize();
        // 18 bytes hold the signature, the IHDR length and name, and just two of the four width
        // bytes.
        QTest::newRow("cut png") << "c.png" << encoded("PNG", 5, 5).left(18) << 0 << QSize();
        // The APP0 segment claims 16 bytes, but the data ends after "JFIF" and no frame header
        // gives a size.
        QTest::newRow("jpeg without frame") << "c.jpg" << QByteArray::fromHex("ffd8ffe000104a464946") << 0 << QSize();
        // The directory offset is 65535 in a file of 8 bytes.
        QTest::newRow("tiff directory beyond the file") << "c.tif"
                                                        << QByteArray("II*\0\xff\xff\0\0", 8) << 0 << QSize();
        QTest::newRow("empty file") << "d.png" << QByteArray() << 0 << QSize();
    }

    void probe()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, type);
        QFETCH(QSize, size);
        TempWorkDir dir;
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Starts as the invalid size that the refused rows expect, so comparing it also shows that
        // a refused file reports no size.
        QSize found;
        QCOMPARE(ImageFileTypes::probe(name, &found), type);
        QCOMPARE(found, size);
        // A file that does not exist gives 0 as well, here without asking for the size.
        QCOMPARE(ImageFileTypes::probe(QStringLiteral("nema.png")), 0);
    }
};

QTEST_MAIN(TestImageFileTypes)
#include "tst_imagefiletypes.moc"
