#include "stock/consignmentreturnwindow.h"

#include <QGridLayout>
#include <QPushButton>

#include "documents/transferinpicker.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind: "bstock_2" and "bstock_2_1".
const bool registeredReturnKinds = [] {
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::ConsignmentReturn)) {
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<ConsignmentReturnWindow>(owner, name);
        });
    }
    return true;
}();

} // namespace

ConsignmentReturnWindow::ConsignmentReturnWindow(QWidget *owner, const QString &formName)
    : ConsignmentWindow(owner, formName)
{
    Q_UNUSED(registeredReturnKinds);
}

void ConsignmentReturnWindow::addHeaderTools(QGridLayout *grid)
{
    m_transferInButton = new QPushButton(kind().consignedKind + QStringLiteral("轉入"), headerArea());
    m_transferInButton->setObjectName(QStringLiteral("transferInButton"));
    QObject::connect(m_transferInButton, &QPushButton::clicked, this, [this] { transferIn(); });
    grid->addWidget(m_transferInButton, 1, 4);
}

void ConsignmentReturnWindow::updateLineActions(bool saveOpen)
{
    ConsignmentWindow::updateLineActions(saveOpen);
    m_transferInButton->setEnabled(session().hasDocument() && (session().isNew() || rights().save));
}

void ConsignmentReturnWindow::transferIn()
{
    if (!session().hasDocument() || !lines().isActive())
        return;
    if (lines().isEditing() && !lines().post())
        return;
    // The source prices are divided by this document's rate.
    if (!usableRate())
        return;
    // Lines taken over, and products typed after them, ask no colour and
    // size until the product picker is used again.
    setAskColourSize(false);
    const QList<SourceLine> chosen = TransferInPicker::pick(this, kind().word, headerText("stock_ip"));
    for (const SourceLine &line : chosen) {
        if (line.remaining <= 0)
            continue;
        if (!enterSourceLine(line, {.quantity = line.remaining}))
            break;
    }
    recomputeTotals();
    updateActions();
}
