// Input of scripts/check-constructors.sh --self-test, compiled into nothing.
// Every virtual call made while an object is built is marked "// found";
// the check must report those lines and no other.

#include <memory>
#include <string>

class Editor {
public:
    Editor()
    {
        m_title = "editor";
        prepareFields(); // found
    }
    virtual ~Editor() = default;

    /// The two-phase set-up: called once the object is complete.
    void setUp()
    {
        prepareFields();
        refresh();
    }

protected:
    virtual void prepareFields() {}
    virtual void refresh() {}
    std::string m_title;
};

class SaleEditor : public Editor {
public:
    explicit SaleEditor(bool withTotals)
    {
        buildLayout(withTotals);
        Editor::refresh(); // named explicitly: no dispatch, not reported
    }

protected:
    void prepareFields() override {}
    void refresh() override {}

private:
    void buildLayout(bool withTotals)
    {
        m_title += " (sale)";
        if (withTotals)
            buildTotals();
    }
    void buildTotals()
    {
        refresh(); // found
    }
};

std::unique_ptr<Editor> openSaleEditor()
{
    auto editor = std::make_unique<SaleEditor>(true);
    editor->setUp();
    return editor;
}
