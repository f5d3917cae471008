#pragma once

// The data module: the program's database connections, made first and alive
// until the program ends. Every window reaches the database through
// `DataModule1->CUSConnection1`; scratch and bulk work may use
// `tmpConnection` (the same database); the address wizard uses the zip-code
// file through `zipcode()`.

#include <QString>

#include "platform/db/connection.h"

#include "common/linkfile.h"

class TDataModule1 {
public:
    /// How start-up went: go on to the login, or end the program.
    enum class StartResult {
        Connected,       // both connections open
        SettingsSaved,   // the settings dialog wrote a new link: end now
        NoDatabase       // no connection and the dialog was left: end now
    };

    TDataModule1();
    ~TDataModule1();
    TDataModule1(const TDataModule1 &) = delete;
    TDataModule1 &operator=(const TDataModule1 &) = delete;

    qdb::Connection CUSConnection1;
    qdb::Connection tmpConnection;
    qdb::Connection ADOConnection1;   // the zip-code file, opened on first use

    /// The desktop file's string used until link.txt has been read.
    static QString defaultConnectionString();
    /// The zip-code file's fixed string.
    static QString zipcodeConnectionString();

    /// Reads link.txt of the current directory, sets the link globals and
    /// connects both main connections. When they fail, the settings dialog
    /// asks for a new link (modal, through the message service).
    StartResult DataModuleCreate();

    /// Opens both main connections with one string; false when either fails.
    bool connectMain(const QString &connectionString);
    /// The zip-code connection, opened when first asked for.
    qdb::Connection &zipcode();

    /// Reads link.txt of the current directory into its seven fields and
    /// `link_line`. False with `error` when it is missing, unreadable or
    /// short of fields.
    static bool readLinkFile(quelt::LinkFields &fields, QString *error);
    /// Puts the fields into the link globals.
    static void setLinkGlobals(const quelt::LinkFields &fields);

    /// The connection string built from link.txt (empty before, or when the
    /// file could not be read).
    QString connectionString() const { return m_connectionString; }

private:
    QString m_connectionString;
};

/// The one data module of the program (set by its constructor).
extern TDataModule1 *DataModule1;
