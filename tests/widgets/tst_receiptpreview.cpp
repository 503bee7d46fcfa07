/*
 * Checks the receipt preview dialog and the sound helper. The preview tests cover which document
 * is shown, who owns it, how text is cleaned and how the dialog closes. The sound tests count
 * change signals and make sure the error sound returns before a one second file could have
 * finished playing.
 */
#include "LogCapture.h"
#include "ReceiptForm.h"
#include "SoundEffect.h"
#include "TempWorkDir.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

class TestReceiptPreview : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCallersDocument()
    {
        QTextDocument document;
        document.setPlainText("Racun 1");
        {
            ReceiptForm form(nullptr);
            form.setDocument(&document);
            // The pointers are compared: the editor works on the caller's own document, not on a
            // copy.
            QCOMPARE(form.findChild<QTextEdit *>("textEdit")->document(), &document);
            auto *box = form.findChild<QDialogButtonBox *>("buttonBox");
            QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QString("Štampaj"));
            form.show();
            box->button(QDialogButtonBox::Ok)->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // The preview leaves the caller's document alive.
        QCOMPARE(document.toPlainText(), QString("Racun 1"));
    }

    void nulCharactersAreDropped()
    {
        ReceiptForm form(nullptr);
        // One NUL sits inside the text and one at its end, so dropping only trailing ones would
        // not be enough.
        form.setText(QString("A") + QChar(0) + "B" + QChar(0));
        QCOMPARE(form.text(), QString("AB"));
    }

    void escapeIsNotAConfirmation()
    {
        ReceiptForm form(nullptr);
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Rejected is 0, which result() also returns before any answer, so the visibility check is
        // what proves that Escape closed the dialog.
        QVERIFY(!form.isVisible());
    }

    void fileChangesOnlyOnANewValue()
    {
        SoundEffect effect;
        QSignalSpy spy(&effect, &SoundEffect::fileChanged);
        QSignalSpy source(&effect, &QSoundEffect::sourceChanged);
        effect.setFile("/tmp/a.wav");
        effect.setFile("/tmp/a.wav");
        QCOMPARE(spy.count(), 1);
        // The base class signal is counted too, which shows that the repeated path did not set the
        // source again.
        QCOMPARE(source.count(), 1);
        QCOMPARE(effect.source(), QUrl::fromLocalFile("/tmp/a.wav"));
        QVERIFY(effect.setProperty("file", "/tmp/b.wav"));
        QCOMPARE(spy.count(), 2);
        // The sound loads on the sample cache's own thread; the effect goes
        // only once the loading has ended.
        QTRY_VERIFY(effect.status() != QSoundEffect::Loading);
        const QMetaObject *mo = &SoundEffect::staticMetaObject;
        QScopedPointer<QObject> made(mo->newInstance());
        QVERIFY(made);
    }

    void errorSoundReturnsAtOnceAndLogs_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("system beep") << false;
        QTest::newRow("sound file") << true;
    }
    void errorSoundReturnsAtOnceAndLogs()
    {
        QFETCH(bool, withFile);
        TempWorkDir dir;
        if (withFile) {
            // One second of silence: the call must not wait for it.
            QFile wav(dir.filePath("error.wav"));
            QVERIFY(wav.open(QIODevice::WriteOnly));
            const quint32 rate = 8000, bytes = rate;
            QByteArray header;
            QDataStream s(&header, QIODevice::WriteOnly);
            s.setByteOrder(QDataStream::LittleEndian);
            s.writeRawData("RIFF", 4);
            // The RIFF size leaves out its own first 8 bytes: the 44 byte header counts as 36,
            // plus 8000 bytes of samples makes 8036.
            s << quint32(36 + bytes);
            s.writeRawData("WAVEfmt ", 8);
            // Mono with 8 bits per sample means one byte per sample, so the byte rate equals the
            // sample rate and 8000 bytes last one second.
            s << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
            s.writeRawData("data", 4);
            s << bytes;
            wav.write(header);
            // Samples of 8 bits are unsigned, so silence is the midpoint 128 and not 0.
            wav.write(QByteArray(int(bytes), char(128)));
            wav.close();
            SoundEffect::setErrorSoundFile(wav.fileName());
        }
        LogCapture log;
        log.setQuiet(true);
        QElapsedTimer timer;
        timer.start();
        SoundEffect::playErrorSound();
        // The limit lies below the 1000 ms length of the file, so a call that waited for the sound
        // to end would fail here.
        QVERIFY(timer.elapsed() < 900);
        QVERIFY(log.contains(QtDebugMsg, "Play error sound..."));
        QVERIFY(log.contains(QtDebugMsg, "Sound played"));
        // The file name is static and outlives this test, while the file lies in a directory made
        // for this row only, so it is cleared.
        SoundEffect::setErrorSoundFile(QString());
    }
};

QTEST_MAIN(TestReceiptPreview)
#include "tst_receiptpreview.moc"
