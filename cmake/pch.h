// Qt headers that nearly every translation unit includes; compiled once.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <QtNetwork>
#endif
