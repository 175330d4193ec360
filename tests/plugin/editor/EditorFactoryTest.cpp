/*
 * After installEditorFactory, the processor's createEditor yields a MyPluginUi whose first child
 * is the MainComponent with a "play" button.
 */
#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

TEST (EditorFactory, theProcessorMakesTheSkinnedEditorOnceItIsInstalled)
{
    MyPluginProcessor processor (true);
    installEditorFactory();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<MyPluginUi*> (editor.get());
    ASSERT_NE (window, nullptr);

    auto* mainView = dynamic_cast<MainComponent*> (window->getChildComponent (0));
    ASSERT_NE (mainView, nullptr);
    EXPECT_NE (mainView->findWidget<zan::SVGButton> ("play"), nullptr) << "the compiled-in skin was built";

    // The processor is told before the unique_ptr frees the editor, in the order a host uses.
    processor.editorBeingDeleted (editor.get());
}

} // namespace
} // namespace tessaroon
