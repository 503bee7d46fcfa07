/*
 * Hands the meta-object of each class in one long list to Object::registerClass, so that
 * components, forms, menus and device drivers can be found by class name instead of by a direct
 * call to their constructors. Two helpers, WidgetKitClasses and BackofficeClasses, then add their
 * own groups. The includes are needed in full, because staticMetaObject is a static member and a
 * forward declaration does not give access to it. Nothing is constructed here: only addresses of
 * meta-objects are passed on.
 */
#include "RegisteredClasses.h"

#include "Object.h"

#include "Timer.h"
#include "TimerAt.h"

#include "Console.h"
#include "CoreMessageHandler.h"
#include "FileSystemWatcher.h"
#include "MessageHandler.h"
#include "MessageLoggerForm.h"
#include "MessagePopupForm.h"
#include "ResourceBrowser.h"
#include "SystemTrayIcon.h"

#include "CrcKalkulator.h"
#include "DeviceImitator.h"
#include "IODeviceMonitorForm.h"
#include "NewLineProtocol.h"
#include "PortLogger.h"
#include "PortMUX.h"
#include "PortSerial.h"
#include "PrinterPort.h"
#include "SerialPort.h"
#include "TcpSocket.h"
#include "TildeProtocol.h"
#include "UdpSocket.h"
#include "WebSocket.h"

#include "FilterLineEdit.h"
#include "GraphicsSelector.h"
#include "WidgetKitClasses.h"

#include "GenericWidget.h"
#include "ObjectExplorer.h"

#include "SQLForm.h"
#include "TableAdministrationForm.h"
#include "TableAdministrationMenu.h"
#include "TableJSON.h"

#include "BluetoothServer.h"
#include "BluetoothSocket.h"
#include "BookingComCrawler.h"
#include "CashableWebReader.h"
#include "FileUploader.h"
#include "HtmlFormParser.h"
#include "HttpMessageServer.h"
#include "HttpServer.h"
#include "TcpServer.h"
#include "TrackAndTrace.h"
#include "WebChannelServer.h"
#include "WebReader.h"
#include "WebReaderForm.h"
#include "WebSocketServer.h"

#include "CardReaderEMI.h"
#include "CardReaderForm.h"
#include "CardReaderHEX.h"
#include "PN532Reader.h"
#include "UHFProtocol.h"
#include "UHFReader.h"

#include "CRPSClient.h"
#include "NBSClient.h"

#include "OpenSSLCipher.h"

#include "FiscalPrinterForm.h"
#include "FiscalSignatureForm.h"
#include "FiscalPrinterMenu.h"
#include "FPReceipt.h"
#include "PosCore.h"
#include "PosSync.h"
#include "PosSyncMenu.h"
#include "Receipt.h"

#include "Retail.h"
#include "RetailMenu.h"
#include "BackofficeClasses.h"

#include "CollectionPickerForm.h"
#include "ItemPickerForm.h"
#include "ItemSimpleSearchForm.h"

#include "DP55BiH.h"
#include "Datecs.h"
#include "FP1000.h"
#include "FP550.h"
#include "FP600.h"
#include "FP700.h"
#include "FP700BiH.h"
#include "Tremol.h"
#include "TremolFP03.h"
#include "TremolFP05.h"
#include "TremolFP15.h"

#include "FLink.h"
#include "HCPBest.h"
#include "QUORION.h"
#include "QPrintFM.h"
#include "CR21.h"
// Epson fiscal printer
#include "EpsonTMT81F.h"
#include "FiskalizujOnlineAdapter.h"
#include "RSFiscalizer.h"
// Montenegrin e-fiscalization front
#include "EFIClient.h"
#include "VostranaFiscalizer.h"

#include "Epson.h"
#include "TicketPrinter.h"
#include "TicketPrinterForm.h"
#include "DateTicketToolBar.h"
#include "EFIThermalPrinter.h"
#include "ESIRThermalPrinter.h"

#include "FidelioImport.h"
#include "FiscalWSS.h"
#include "HRSFiscalService.h"
#include "MetaLoader.h"
#include "MicrosImport.h"

#include "AccessModel.h"

#include "AccessCenter.h"
#include "AccessCenterForm.h"
#include "AccessControlAdministrationForm.h"
#include "AccessControlConfigForm.h"
#include "AccessControlMenu.h"
#include "AccessPoint.h"
#include "AccessPointForm.h"
#include "CardEditForm.h"
#include "CardForm.h"
#include "CardSearchForm.h"
#include "CheckpointServer.h"
#include "LocationForm.h"
#include "SubjectCardForm.h"
#include "SumByLocationForm.h"
#include "AccessClient.h"
#include "AccessSync.h"
#include "CheckpointSync.h"

#include "FuelLogger.h"
#include "KomKon.h"
#include "PetrolForm.h"
#include "T_Loger.h"
#include "GenericPLC.h"
#include "HIDKeyboard.h"
#include "LibelaElsi.h"

#include "FiscalClosureForm.h"
#include "PointOfSale.h"
#include "Tariff.h"

#include "MainWindow.h"

#include "AboutVostrana.h"
#include "Updater.h"

#include "Clock.h"
#include "DigitalInput.h"
#include "DigitalOutput.h"
#include "DigitalOutputHEX.h"
#include "FiscalDisplay.h"
#include "IODeviceForm.h"
#include "KeyPad.h"
#include "KeyPadForm.h"
#include "PiDisplay.h"
#include "PowerLogger.h"
#include "Stock.h"
#include "StockForm.h"
#include "TextDisplay.h"
#include "TextDisplayIP.h"
#include "ValueLogger.h"

#include "AndroidSMS.h"
#include "HilinkSMS.h"
#include "SMSGatewayForm.h"
#include "SmtpSender.h"
#include "TMobileSMS.h"
#include "VostranaSMS.h"

// Has to run before the first object is made by class name from this list. To add a class, include
// its header and put its staticMetaObject in the array. The class needs its own Q_OBJECT: without
// it the expression still compiles but names the meta-object inherited from the base, so the base
// would be registered again and the new class not at all. Qt can construct through a meta-object
// only with constructors marked Q_INVOKABLE, as both of MainWindow's are. A forgotten entry causes
// no compile error; it shows only when the name is asked for.
void registerCreatableClasses()
{
    // Naming staticMetaObject also makes the linker bring in the code of the class, even from a
    // static library where nothing else refers to it. The price is that a program with this
    // function links all these modules, whichever of them an installation uses. The array itself
    // is local and gone on return, but the meta-objects it points to have static storage, so the
    // pointers handed over stay valid until the process ends. The name in a meta-object is the C++
    // class name, as in "MainWindow", so renaming a class also changes the text by which it has to
    // be requested.
    const QMetaObject *classes[] = {
        // component framework
        &ObjectExplorer::staticMetaObject,
        &GenericWidget::staticMetaObject,
        &TimerAt::staticMetaObject,
        &Timer::staticMetaObject,
        // table administration
        &TableAdministrationForm::staticMetaObject,
        &TableAdministrationMenu::staticMetaObject,
        &SQLForm::staticMetaObject,
        &TableJSON::staticMetaObject,
        // application services
        &MessageHandler::staticMetaObject,
        &CoreMessageHandler::staticMetaObject,
        &MessageLoggerForm::staticMetaObject,
        &MessagePopupForm::staticMetaObject,
        &SystemTrayIcon::staticMetaObject,
        &FileSystemWatcher::staticMetaObject,
        &Console::staticMetaObject,
        &ResourceBrowser::staticMetaObject,
        // ports
        &TildeProtocol::staticMetaObject,
        &NewLineProtocol::staticMetaObject,
        &UdpSocket::staticMetaObject,
        &TcpSocket::staticMetaObject,
        &PortSerial::staticMetaObject,
        &PortMUX::staticMetaObject,
        &PortLogger::staticMetaObject,
        &DeviceImitator::staticMetaObject,
        &SerialPort::staticMetaObject,
        &PrinterPort::staticMetaObject,
        &WebSocket::staticMetaObject,
        &IODeviceMonitorForm::staticMetaObject,
        // the tools menu opens the CRC calculator by class name
        &CrcKalkulator::staticMetaObject,
        // the row picker (services) makes its filter line by class name
        &FilterLineEdit::staticMetaObject,
        // floor plan
        &GraphicsSelector::staticMetaObject,
        // network servers
        &TcpServer::staticMetaObject,
        &HttpServer::staticMetaObject,
        &HttpMessageServer::staticMetaObject,
        &WebSocketServer::staticMetaObject,
        &WebChannelServer::staticMetaObject,
        &WebReader::staticMetaObject,
        &CashableWebReader::staticMetaObject,
        &FileUploader::staticMetaObject,
        &HtmlFormParser::staticMetaObject,
        &WebReaderForm::staticMetaObject,
        &TrackAndTrace::staticMetaObject,
        &BookingComCrawler::staticMetaObject,
        &BluetoothServer::staticMetaObject,
        &BluetoothSocket::staticMetaObject,
        // card and tag readers (their base CardReader is never made by name)
        &CardReaderHEX::staticMetaObject,
        &CardReaderEMI::staticMetaObject,
        &CardReaderForm::staticMetaObject,
        &UHFProtocol::staticMetaObject,
        &UHFReader::staticMetaObject,
        &PN532Reader::staticMetaObject,
        // public company registers
        &CRPSClient::staticMetaObject,
        &NBSClient::staticMetaObject,
        // e-fiscalization
        &OpenSSLCipher::staticMetaObject,
        // fiscal printers
        &FiscalPrinterForm::staticMetaObject,
        &FiscalPrinterMenu::staticMetaObject,
        // the fiscal printer menu builds below the fiscalizers and opens
        // their signature check by class name
        &FiscalSignatureForm::staticMetaObject,
        // The point-of-sale menu builds below the fiscal printers and makes
        // its receipt by class name.
        &Receipt::staticMetaObject,
        // Datecs fiscal printers
        &Datecs::staticMetaObject,
        &FP550::staticMetaObject,
        &FP600::staticMetaObject,
        &FP700::staticMetaObject,
        &FP1000::staticMetaObject,
        &FP700BiH::staticMetaObject,
        &DP55BiH::staticMetaObject,
        // Tremol fiscal printers
        &Tremol::staticMetaObject,
        &TremolFP03::staticMetaObject,
        &TremolFP05::staticMetaObject,
        &TremolFP15::staticMetaObject,
        // file-exchange, HCP and QUORION fiscal printers
        &FLink::staticMetaObject,
        &HCPBest::staticMetaObject,
        &QUORION::staticMetaObject,
        &QPrintFM::staticMetaObject,
        &CR21::staticMetaObject,
        // Epson fiscal printer
        &EpsonTMT81F::staticMetaObject,
        // sales data controller and the online fiscalization adapter
        &RSFiscalizer::staticMetaObject,
        &FiskalizujOnlineAdapter::staticMetaObject,
        // Montenegrin e-fiscalization front
        &VostranaFiscalizer::staticMetaObject,
        &EFIClient::staticMetaObject,
        // ticket printing
        &TicketPrinter::staticMetaObject,
        &Epson::staticMetaObject,
        &TicketPrinterForm::staticMetaObject,
        &DateTicketToolBar::staticMetaObject,
        &EFIThermalPrinter::staticMetaObject,
        &ESIRThermalPrinter::staticMetaObject,
        // receipts from other programs
        &FiscalWSS::staticMetaObject,
        &HRSFiscalService::staticMetaObject,
        &FidelioImport::staticMetaObject,
        &MicrosImport::staticMetaObject,
        &MetaLoader::staticMetaObject,
        // documents
        &AccessModel::staticMetaObject,
        // access control
        &AccessCenter::staticMetaObject,
        &AccessPoint::staticMetaObject,
        &CheckpointServer::staticMetaObject,
        &AccessClient::staticMetaObject,
        &AccessSync::staticMetaObject,
        &CheckpointSync::staticMetaObject,
        &AccessPointForm::staticMetaObject,
        &CardForm::staticMetaObject,
        &CardSearchForm::staticMetaObject,
        &CardEditForm::staticMetaObject,
        &SubjectCardForm::staticMetaObject,
        &AccessControlAdministrationForm::staticMetaObject,
        &AccessControlMenu::staticMetaObject,
        &AccessCenterForm::staticMetaObject,
        &AccessControlConfigForm::staticMetaObject,
        &SumByLocationForm::staticMetaObject,
        &LocationForm::staticMetaObject,
        // point of sale
        &PosCore::staticMetaObject,
        &PosSync::staticMetaObject,
        &PosSyncMenu::staticMetaObject,
        &FPReceipt::staticMetaObject,
        // back office
        &FiscalClosureForm::staticMetaObject,
        &PointOfSale::staticMetaObject,
        &Tariff::staticMetaObject,
        // sales screen
        &Retail::staticMetaObject,
        &RetailMenu::staticMetaObject,
        // item pickers and the inline entry panel
        &ItemPickerForm::staticMetaObject,
        &CollectionPickerForm::staticMetaObject,
        &ItemSimpleSearchForm::staticMetaObject,
        // field devices
        &GenericPLC::staticMetaObject,
        &HIDKeyboard::staticMetaObject,
        &LibelaElsi::staticMetaObject,
        &FuelLogger::staticMetaObject,
        // main window
        &MainWindow::staticMetaObject,
        // installation and updates
        &Updater::staticMetaObject,
        &AboutVostrana::staticMetaObject,
        // field devices and loggers
        &Clock::staticMetaObject,
        &ValueLogger::staticMetaObject,
        &PowerLogger::staticMetaObject,
        &Stock::staticMetaObject,
        &StockForm::staticMetaObject,
        &TextDisplay::staticMetaObject,
        &FiscalDisplay::staticMetaObject,
        &PiDisplay::staticMetaObject,
        &TextDisplayIP::staticMetaObject,
        &DigitalInput::staticMetaObject,
        &DigitalOutput::staticMetaObject,
        &DigitalOutputHEX::staticMetaObject,
        &KeyPad::staticMetaObject,
        &KeyPadForm::staticMetaObject,
        &IODeviceForm::staticMetaObject,
        // SMS and e-mail (the base SMSGateway and the placeholder TelenorSMS are never made by name)
        &AndroidSMS::staticMetaObject,
        &HilinkSMS::staticMetaObject,
        &TMobileSMS::staticMetaObject,
        &SMSGatewayForm::staticMetaObject,
        &VostranaSMS::staticMetaObject,
        &SmtpSender::staticMetaObject,
        // fuel dispensing
        &T_Loger::staticMetaObject,
        &KomKon::staticMetaObject,
        &PetrolForm::staticMetaObject,
    };
    // The array takes its size from its entries, so the loop needs no count to be kept in step.
    // Registration follows the order of the list, with the two helper groups after it. A class
    // that belongs to one of those groups is added in its helper, not above, which spares this
    // file its header.
    for (const QMetaObject *mo : classes)
        Object::registerClass(mo);
    // containers, menus and small widgets
    WidgetKitClasses::registerAll();
    // review windows the sales screen and its menu make by class name
    BackofficeClasses::registerAll();
}
