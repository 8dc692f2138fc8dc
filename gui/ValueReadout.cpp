#include "ValueReadout.h"

namespace
{
// The field of a read-out. The clicks that continue the click which opened it (a double- or triple-click)
// select everything; once the user clicks anew or types, the field edits as any text field does.
class ReadoutField final : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (continuesOpeningClick(e))
        {
            selectAll();
            return;
        }

        openingClicks = false;
        juce::TextEditor::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!continuesOpeningClick(e))
            juce::TextEditor::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (continuesOpeningClick(e))
        {
            selectAll();
            return;
        }

        juce::TextEditor::mouseUp(e);
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (continuesOpeningClick(e))
        {
            selectAll();
            return;
        }

        juce::TextEditor::mouseDoubleClick(e);
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        openingClicks = false;
        return juce::TextEditor::keyPressed(key);
    }

private:
    bool continuesOpeningClick(const juce::MouseEvent& e) const { return openingClicks && e.getNumberOfClicks() > 1; }

    bool openingClicks = true;
};

void copyColourIfSpecified(juce::Label& label, juce::TextEditor& editor, int labelColourId, int editorColourId)
{
    if (label.isColourSpecified(labelColourId) || label.getLookAndFeel().isColourSpecified(labelColourId))
        editor.setColour(editorColourId, label.findColour(labelColourId));
}
} // namespace

// Set up as the framework sets up a label's own field.
juce::TextEditor* ValueReadout::createEditorComponent()
{
    auto* field = new ReadoutField(getName());
    field->applyFontToAllText(getLookAndFeel().getLabelFont(*this));
    copyAllExplicitColoursTo(*field);

    copyColourIfSpecified(*this, *field, textWhenEditingColourId, juce::TextEditor::textColourId);
    copyColourIfSpecified(*this, *field, backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyColourIfSpecified(*this, *field, outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);

    return field;
}

void ValueReadout::textEditorEscapeKeyPressed(juce::TextEditor& field)
{
    const juce::ScopedValueSetter<bool> cancelling(closingCancelled, true);
    juce::Label::textEditorEscapeKeyPressed(field);
}
