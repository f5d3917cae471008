// The Qt headers most sources of a library include, parsed once per library
// when QUELT_PCH is on (see docs/ARCHITECTURE.md "Build and speed"). Each
// group only where the library links that Qt module.
#pragma once

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#endif

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#endif

#ifdef QT_SQL_LIB
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#endif
