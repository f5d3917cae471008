#pragma once

// What every document editor does alike, tested once: each editor joins the
// suite with one line, naming the window Name it registers,
//
//   QUELT_JOIN_EDITOR_SUITE(Sale, "stock");
//
// and the suite runs on both engines against a fresh database: the document
// a window opens on, the save's refusal and number, browsing within a search
// selection, approval, typed dates and numbers, cancel, delete, the leave
// question, and a header grid where no cell holds two visible widgets. The
// test program compiles support/editorsuite.cpp with its own sources and
// links the editors it joins.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "support/testdb.h"

class Connections;
class DocumentEditorWindow;

namespace qtest {

struct EditorCase {
    std::string formName;
    qdb::Engine engine;
};
std::vector<EditorCase> editorCases(const char *formName);
inline void PrintTo(const EditorCase &c, std::ostream *out)
{
    *out << c.formName;
}
std::string editorCaseName(const ::testing::TestParamInfo<EditorCase> &info);

class EditorSuite : public ::testing::TestWithParam<EditorCase> {
protected:
    void SetUp() override;
    void TearDown() override;

    qdb::Connection &db();
    /// Statements on `stock_m` and `stock_item` run on the kind's own header
    /// and line tables (a manufacturing order's `indus_m`, `indus_item`).
    void exec(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    /// The kind's word and its party ("C001" or "S001").
    QString word() const;
    QString party() const;
    /// "生產一課" for the kinds made for a production department, else empty.
    QString department() const;
    /// A stored document of the suite's kind, written directly.
    void storeDocument(const QString &number, const QString &party, const QString &date = QStringLiteral("2024/05/01"),
                       const QString &approver = QString());
    /// "R1130501001" of A001 (`firstQuantity` at 50) and A002 (1 at 10, the
    /// product "螺帽" stored with it).
    void storeTwoLineDocument(double firstQuantity);
    /// storeTwoLineDocument(3) and the bill of A001: A002 "螺帽" x 2.
    void storeTwoLineDocumentAndBill();
    /// The editor, opened as the menu opens it.
    std::unique_ptr<DocumentEditorWindow> openEditor();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connections> m_dm;
    std::unique_ptr<qui::MessageScript> script;
};

} // namespace qtest

#define QUELT_JOIN_EDITOR_SUITE(Name, formName)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Name, EditorSuite, ::testing::ValuesIn(qtest::editorCases(formName)),                     \
                             qtest::editorCaseName)
