#pragma once

// The program's database connections, made first and alive until the
// program ends. Every window reaches the database through
// `Connections::instance()->main` (`mainDb()`); scratch and bulk work may use `scratch()`
// (the same database, opened on first use); the address wizard uses the
// zip-code file through `zipcode()`.

#include <QString>

#include "platform/db/connection.h"

#include "common/linkfile.h"

class Connections {
public:
    /// How start-up went: go on to the login, or end the program.
    enum class StartResult {
        Connected,     // the main connection open
        SettingsSaved, // the settings dialog wrote a new link: end now
        NoDatabase     // no connection and the dialog was left: end now
    };

    Connections();
    ~Connections();
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;

    /// The program's one instance (set by its constructor), or nullptr.
    static Connections *instance() { return s_instance; }

    qdb::Connection main;
    qdb::Connection zipcodeFile; // opened on first use of zipcode()

    /// The desktop file's string used until link.txt has been read.
    static QString defaultConnectionString();
    /// The zip-code file's fixed string.
    static QString zipcodeConnectionString();

    /// Reads link.txt of the current directory, sets the link globals and
    /// connects the main connection. When it fails, the settings dialog
    /// asks for a new link (modal, through the message service).
    StartResult start();

    /// Opens the main connection (and closes `scratch()`, which opens with
    /// the same settings on first use); false when it fails.
    bool connectMain(const QString &connectionString);
    /// A second connection to the main database, opened when first asked
    /// for: a start reads the schema once, not once per connection.
    qdb::Connection &scratch();
    /// The zip-code connection, opened when first asked for.
    qdb::Connection &zipcode();

    /// Reads link.txt of the current directory into its seven fields and
    /// `link_line`. Refused when it is missing, unreadable or short of
    /// fields.
    static quelt::Expected<quelt::LinkFields> readLinkFile();
    /// Puts the fields into the link globals.
    static void setLinkGlobals(const quelt::LinkFields &fields);

    /// The connection string built from link.txt (empty before, or when the
    /// file could not be read).
    QString connectionString() const { return m_connectionString; }

private:
    static Connections *s_instance;
    QString m_connectionString;
    qdb::Connection m_scratch;
};

/// The main connection of the running program.
inline qdb::Connection &mainDb()
{
    return Connections::instance()->main;
}
