#include "MidiLearnClick.h"

#include "DialogComponent.h"
#include "MidiControl.h"
#include "MidiControlComponent.h"
#include "PluginProcessor.h"

namespace PluginParameters
{

namespace
{
    /** The group, searched depth first from root, whose own parameters hold param; or null. */
    ParamGroup* findOwningGroup (ParamGroup& root, const Param* param)
    {
        for (const auto& p : root.params)
            if (p.get() == param)
                return &root;

        for (auto* child : root.childGroups)
            if (auto* found = findOwningGroup (*child, param))
                return found;

        return nullptr;
    }

    /** The owning group's bindings of param, in list order. */
    juce::Array<MidiControl*> bindingsOf (const ParamGroup& owner, const Param* param)
    {
        juce::Array<MidiControl*> found;

        for (auto* control : owner.midiControls)
            if (control->param.get() == param)
                found.add (control);

        return found;
    }

    juce::Array<MidiControl*> currentBindings (const MidiLearnClick& click)
    {
        auto* owner = click.isMidiLearnBound() ? findOwningGroup (*click.group, click.param.get()) : nullptr;
        return owner != nullptr ? bindingsOf (*owner, click.param.get()) : juce::Array<MidiControl*>();
    }

    /** Shows the panel learning control (a new binding, or a copy of edited) in the dialog. */
    void startLearning (const MidiLearnClick& click, ParamGroup& owner, MidiControl* control, MidiControl* edited)
    {
        auto& dialog = *click.dialog;

        // Set first: a panel still open from an earlier choice ends its learning here.
        dialog.setContent (click.midiControlComponent, "Ok", "Cancel");
        control->updated = true;
        control->finished = false;
        click.midiControlComponent->startLearning (owner.processor, control, edited, &owner);
        dialog.showDialog (dialog.midiLearnWidth, dialog.midiLearnHeight, true, true, false, false);
    }
}

bool MidiLearnClick::isMidiLearnBound() const noexcept
{
    return param != nullptr && group != nullptr && dialog != nullptr && midiControlComponent != nullptr
        && group->processor != nullptr;
}

bool MidiLearnClick::opensMidiLearnMenu (const juce::MouseEvent& e) const
{
    return isMidiLearnBound() && e.mods.isPopupMenu();
}

void MidiLearnClick::showMidiLearnMenu (juce::Component& target)
{
    if (! isMidiLearnBound())
        return;

    // The callback may run after the button is gone: it keeps copies of what it needs, and the
    // bindings the menu offered, which a state load may have replaced in the meantime.
    auto menu = buildMidiLearnMenu();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition(),
                        [click = *this, offered = currentBindings (*this)] (int result) mutable
                        {
                            // Dismissed: the menu also goes when its editor closes, and the
                            // processor may be gone with it, so nothing of it is read.
                            if (result <= 0)
                                return;

                            if (result >= 2 && currentBindings (click) != offered)
                                return;

                            click.handleMidiLearnMenuResult (result);
                        });
}

juce::String MidiLearnClick::getControlDescription (const MidiControl& control)
{
    return "Channel:" + juce::String (static_cast<int> (control.channel)) + (control.isNote ? " Note:" : " Control:")
         + juce::String (static_cast<int> (control.number));
}

juce::PopupMenu MidiLearnClick::buildMidiLearnMenu() const
{
    juce::PopupMenu menu;

    if (dialog != nullptr)
        menu.setLookAndFeel (dialog->menuLookAndFeel);

    menu.addItem (1, TRANS ("Add MidiLearn"));
    int id = 2;

    for (auto* control : currentBindings (*this))
    {
        const auto description = " " + getControlDescription (*control);
        menu.addItem (id++, TRANS ("Edit MidiLearn") + description);
        menu.addItem (id++, TRANS ("Delete MidiLearn") + description);
    }

    return menu;
}

void MidiLearnClick::handleMidiLearnMenuResult (int result)
{
    auto* owner = result > 0 && isMidiLearnBound() ? findOwningGroup (*group, param.get()) : nullptr;

    if (owner == nullptr)
        return;

    if (result == 1)
    {
        startLearning (*this, *owner, new MidiControl (param, minValue, maxValue), nullptr);
        return;
    }

    const auto bindings = bindingsOf (*owner, param.get());
    const int j = result / 2 - 1;

    if (! juce::isPositiveAndBelow (j, bindings.size()))
        return;

    auto* binding = bindings.getUnchecked (j);

    if (result % 2 == 0)
        startLearning (*this, *owner, new MidiControl (*binding), binding);
    else
        owner->removeMidiControl (binding);
}

} // namespace PluginParameters
