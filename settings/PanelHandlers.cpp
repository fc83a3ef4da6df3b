#include "PanelHandlers.h"

#include "GameKey.h"
#include "GameSettings.h"

#include <utility>

namespace settings
{
namespace
{

PanelMessageSink &messageSink()
{
    static PanelMessageSink sink;
    return sink;
}

// Changes are the player's once the panel has been loaded; those of the load itself, and any
// made before it, tell nothing.
bool loaded = false;
bool loading = false;
bool told = false;

// Writes one control's text; the first failure of a change by the player is told.
void writeControlValue(const std::string &name, const std::string &text)
{
    const platform::RegStatus status = GameKey().write(name, text);
    if (status == platform::kErrorSuccess || !loaded || loading || told)
        return;
    told = true;
    if (messageSink())
        messageSink()(UnstoredChangeMessage(status));
}

} // namespace

void SetPanelMessageSink(PanelMessageSink sink)
{
    messageSink() = std::move(sink);
    loaded = told = false;
}

std::string UnstoredChangeMessage(platform::RegStatus status)
{
    return "This change cannot be stored, so the game will not see it.\n\n" +
           StoreFailureText(status);
}

OptionWrite OptionValue(Option option)
{
    switch (option) {
    case Option::Option1:
        return {MUSIC, "ON"};
    case Option::Option2:
        return {MUSIC, "OFF"};
    case Option::Option3:
        return {WindowMode, "1"};
    case Option::Option4:
        return {WindowMode, "0"};
    case Option::Option5:
        return {ColorBPP, "32"};
    case Option::Option6:
        break;
    }
    return {ColorBPP, "16"};
}

Option OptionPartner(Option option)
{
    int index = static_cast<int>(option);
    return static_cast<Option>(index ^ 1);
}

const std::string &SliderValueName(Slider slider)
{
    return slider == Slider::Slider1 ? Graphic : Network;
}

void OptionClick(Option option)
{
    OptionWrite write = OptionValue(option);
    writeControlValue(write.name, write.text);
}

void SliderChange(Slider slider, int position)
{
    writeControlValue(SliderValueName(slider), std::to_string(position));
}

void ComboClick(int index)
{
    if (index >= 0 && index < static_cast<int>(ResolutionItems.size()))
        writeControlValue(ScreenSize, std::to_string(index));
}

std::optional<int> SliderPosition(const std::string &text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3')
        return text[0] - '0';
    return std::nullopt;
}

void PanelLoad(PanelView &view)
{
    struct Loading {
        Loading() { loading = true; }
        ~Loading()
        {
            loading = false;
            loaded = true;
        }
    } during;
    const GameKey key;
    store::ReadResult size = key.read(ScreenSize);
    for (std::size_t i = 0; i < ResolutionItems.size(); ++i)
        if (size == std::to_string(i))
            view.setComboText(ResolutionItems[i]);

    // Each pair: the first listed text is tested first.
    auto selectPair = [&](const std::string &name, Option first, Option second) {
        store::ReadResult stored = key.read(name);
        if (stored == OptionValue(first).text)
            view.selectOption(first);
        else if (stored == OptionValue(second).text)
            view.selectOption(second);
    };
    selectPair(WindowMode, Option::Option4, Option::Option3);
    selectPair(Music, Option::Option2, Option::Option1);
    selectPair(ColorBPP, Option::Option5, Option::Option6);

    // No value (the key does not open) is position 0; a text that is no position leaves the
    // slider where it is.
    for (Slider slider : {Slider::Slider2, Slider::Slider1}) {
        store::ReadResult stored = key.read(SliderValueName(slider));
        std::optional<int> position = stored.hasValue() ? SliderPosition(stored.text()) : 0;
        if (position)
            view.setSliderPosition(slider, *position);
    }
}

} // namespace settings
