/*
 * Holds the program's connections in one instance that registers itself in a static pointer; the
 * destructor clears the pointer only if it still points at that instance. start reads link.txt
 * from the current directory, copies its fields into the link globals, builds the main connection
 * string and opens it. If the file cannot be read, it opens the built-in string instead. If no
 * connection opens, it runs the settings dialog and reports whether a new link was saved. The
 * scratch and zip-code connections open only when first asked for.
 */
#include "shell/connections.h"

#include <QDir>

#include "common/globals.h"
#include "common/linkfile.h"
#include "platform/ui/messages.h"
#include "shell/databasesettingsdialog.h"

Connections *Connections::s_instance = nullptr;

Connections::Connections()
{
    // Each new instance takes over instance(), replacing any earlier one.
    s_instance = this;
}

Connections::~Connections()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QString Connections::defaultConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;"
                          "Data Source=.\\database\\basedb.mdb;Mode=Share Deny None;"
                          "Jet OLEDB:Database Password=harbinex;Jet OLEDB:Engine Type=5;"
                          "Jet OLEDB:Database Locking Mode=1");
}

QString Connections::zipcodeConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";"
                          "Data Source=.\\database\\zipcode.mdb;Persist Security Info=True");
}

// link_line is set before the result is checked, so a failed read leaves it empty.
quelt::Expected<quelt::LinkFields> Connections::readLinkFile()
{
    const quelt::Expected<QByteArray> line = quelt::readLinkLine(QDir::current().filePath(QStringLiteral("link.txt")));
    link_line = line ? QString::fromUtf8(*line) : QString();
    if (!line)
        return line.result();
    return quelt::readLinkFields(*line);
}

void Connections::setLinkGlobals(const quelt::LinkFields &f)
{
    link_kind = f.kind;
    link_server = f.server;
    link_database = f.database;
    link_user = f.user;
    link_password = f.password;
    link_pic_path = f.picPath;
    link_mdb_path = f.mdbPath;
}

// Closes scratch too, so that the next scratch() reopens it with the new main settings. An empty
// string returns false with both connections left closed.
bool Connections::connectMain(const QString &connectionString)
{
    main.close();
    m_scratch.close();
    if (connectionString.isEmpty())
        return false;
    return main.open(connectionString);
}

// Stays closed while main is closed. A failed open is not reported here; the caller gets the
// closed connection.
qdb::Connection &Connections::scratch()
{
    // The main connection's resolved settings: the same file whatever the
    // current folder is by then.
    if (!m_scratch.isOpen() && main.isOpen())
        m_scratch.open(main.params());
    return m_scratch;
}

// While the file is closed, each call tries to open it again.
qdb::Connection &Connections::zipcode()
{
    if (!zipcodeFile.isOpen())
        zipcodeFile.open(zipcodeConnectionString());
    return zipcodeFile;
}

Connections::StartResult Connections::start()
{
    bool connected = false;
    const quelt::Expected<quelt::LinkFields> fields = readLinkFile();
    const bool linkRead = fields.ok();
    if (linkRead) {
        setLinkGlobals(*fields);
        if (link_kind == QLatin1String("2"))
            link_password = QStringLiteral("harbinex");
        m_connectionString = quelt::buildConnectionString(link_kind, link_server, link_database, link_user,
                                                          link_password, link_mdb_path);
        connected = connectMain(m_connectionString);
    } else {
        // Without a readable link the program goes on with the desktop file
        // of the default string.
        qui::showMessage(fields.message());
        connected = connectMain(defaultConnectionString());
    }
    if (connected)
        return StartResult::Connected;

    // linkRead tells the dialog whether link.txt was read. The dialog is modal and has no parent
    // window.
    DatabaseSettingsDialog setup(nullptr, linkRead);
    qui::execModal(setup);
    // A saved link takes effect at the next start; nothing more runs on the
    // failed connection.
    return setup.saved() ? StartResult::SettingsSaved : StartResult::NoDatabase;
}
