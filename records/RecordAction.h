#pragma once

#include <QAction>

// An action of the record framework; carries nothing of its own.
class RecordAction : public QAction
{
public:
    explicit RecordAction(QObject *parent = nullptr);
};
