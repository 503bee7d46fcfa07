#pragma once

#include <QMenu>

// A menu the configuration fills with call rows: about, files, methods.
class HelpMenu : public QMenu
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit HelpMenu(QWidget *parent = nullptr);

public slots:
    void showAbout();
    void addFile(QString text, QString file);
    void addHtml(QString text, QString html);
    void showFile();
    void showHtml();
    void addMethod(QString text, QString object, QString method);
    void invokeMethod();
    void addAbout();
};
