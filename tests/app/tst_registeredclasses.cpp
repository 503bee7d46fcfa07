/*
 * Checks that objects can be made from a class name alone, as the component tables and
 * configuration rows need. Both tests fill the registry first and then read it through
 * Object::classes(), which maps a name to its meta-object. The proof comes in steps of rising
 * cost: the name is present, a constructor without parameters is listed, and for some names an
 * object is really built. Windows made through Qt's meta-type system are looked up there instead,
 * by pointer type.
 */
#include "Object.h"
#include "RegisteredClasses.h"

#include <QtTest>

class TestRegisteredClasses : public QObject
{
    Q_OBJECT

private slots:
    // Every class the component tables may name can be created by name.
    void creatableByName()
    {
        registerCreatableClasses();
        const auto classes = Object::classes();
        for (const char *name : {"Timer", "TimerAt", "ObjectExplorer", "TableAdministrationMenu", "TableJSON",
                                 "MessageHandler", "SystemTrayIcon", "TcpSocket", "SerialPort", "WebSocket",
                                 "StackedWidget", "GraphicsSelector", "TcpServer",
                                 "HttpServer", "HttpMessageServer", "WebSocketServer", "WebChannelServer", "WebReader",
                                 "CashableWebReader", "FileUploader", "HtmlFormParser", "WebReaderForm", "TrackAndTrace",
                                 "BookingComCrawler", "BluetoothServer", "BluetoothSocket",
                                 "OpenSSLCipher", "FiscalPrinterForm", "FiscalPrinterMenu", "RSFiscalizer", "FiskalizujOnlineAdapter",
                                 "VostranaFiscalizer", "EFIClient",
                                 "TicketPrinter", "Epson", "TicketPrinterForm", "Updater", "AboutVostrana",
                                 "Datecs", "FP550", "FP600", "FP700", "FP1000", "FP700BiH", "DP55BiH",
                                 "Tremol", "TremolFP03", "TremolFP05", "TremolFP15", "FLink", "HCPBest", "QUORION",
                                 "QPrintFM", "CR21", "EpsonTMT81F", "CardReaderHEX", "CardReaderEMI",
                                 "CardReaderForm", "UHFProtocol", "UHFReader", "PN532Reader",
                                 "Clock", "ValueLogger", "PowerLogger", "Stock", "StockForm", "TextDisplay", "FiscalDisplay",
                                 "PiDisplay", "TextDisplayIP", "DigitalInput", "DigitalOutput", "DigitalOutputHEX", "KeyPad",
                                 "KeyPadForm", "IODeviceForm", "FiscalWSS", "HRSFiscalService", "FidelioImport",
                                 "MicrosImport", "MetaLoader", "T_Loger", "KomKon", "PetrolForm"})
            QVERIFY2(classes.contains(name), name);
        // Each needs a constructor that the loader can call without arguments.
        for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
            // The walk covers the whole registry, so a newly registered class is tested without
            // being added to the list above. constructorCount() sees only constructors marked
            // Q_INVOKABLE; a class with none skips the loop and fails. One declared with a
            // defaulted parent passes, as moc also lists it with zero parameters.
            bool callable = false;
            for (int i = 0; i < it.value()->constructorCount(); ++i)
                callable = callable || it.value()->constructor(i).parameterCount() == 0;
            QVERIFY2(callable, qPrintable(it.key()));
        }
        // The windows the sales screen and its menu make by class name.
        for (const char *name : {"SalesForShiftForm", "ItemHistoryForm", "DocumentForm", "DocumentSearchForm",
                                 "DocumentGraphEdit", "PaymentWizardForm"}) {
            // The lookup key is the pointer type, for example "DocumentForm*". An unregistered
            // name gives UnknownType.
            const int type = QMetaType::type(QByteArray(name) + '*');
            QVERIFY2(type != QMetaType::UnknownType, name);
            const QMetaObject *meta = QMetaType::metaObjectForType(type);
            // A constructor that takes arguments is enough here, unlike for the registry above.
            // The null test must come first, or constructorCount() would be called on nothing.
            QVERIFY2(meta && meta->constructorCount() > 0, name);
        }
        QVERIFY(classes.contains("RetailMenu"));
        for (const char *name : {"Timer", "TimerAt", "TcpServer", "StackedWidget", "TableJSON", "Stock", "KeyPad",
                                 "DigitalOutputHEX", "PiDisplay"}) {
            // These names are all in the first list, whose check ends the test on a missing one,
            // so value() finds a meta-object here.
            QScopedPointer<QObject> made(classes.value(name)->newInstance());
            QVERIFY2(made, name);
            // Catches a name registered with another class's meta-object, such as a base's when
            // Q_OBJECT is left out.
            QCOMPARE(QString(made->metaObject()->className()), QString(name));
        }
    }

    // The field devices that configuration rows create by name.
    void fieldDevicesByName()
    {
        // Repeated here so that this test also works when run alone.
        registerCreatableClasses();
        const auto classes = Object::classes();
        for (const char *name : {"GenericPLC", "HIDKeyboard", "LibelaElsi", "FuelLogger", "AndroidSMS", "HilinkSMS",
                                 "TMobileSMS", "VostranaSMS", "SmtpSender"}) {
            // Must precede value(), which returns null for an unknown name.
            QVERIFY2(classes.contains(name), name);
            QScopedPointer<QObject> made(classes.value(name)->newInstance());
            QVERIFY2(made, name);
            QCOMPARE(QString(made->metaObject()->className()), QString(name));
        }
        QVERIFY(classes.contains("SMSGatewayForm"));
        // The gateway base and the operator placeholder are never made by name.
        QVERIFY(!classes.contains("SMSGateway"));
        QVERIFY(!classes.contains("TelenorSMS"));
    }
};

QTEST_MAIN(TestRegisteredClasses)
#include "tst_registeredclasses.moc"
