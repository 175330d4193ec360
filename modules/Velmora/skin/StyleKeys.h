#pragma once

namespace zan
{

/** The style keys a skin's CSS-like text may name, in table order. Only some are registered by
    a widget; the rest are accepted by the parser and ignored like any unregistered key. */
enum class StyleKey
{
    backgroundColor, borderBottomColor, borderBottomWidth, borderLeftColor, borderLeftWidth,
    borderRightColor, borderRightWidth, borderTopColor, borderTopWidth, outlineColor, outlineWidth,
    caretColor, cursor, direction, fontFamily, fontKerning, fontSize, fontStyle,
    color,          ///< the text colour of labels and text editors
    containerColor, ///< the same text "color", registered by containers
    fontWeight, left, top, height, width, marginBottom, marginLeft, marginRight, marginTop, opacity,
    paddingBottom, paddingLeft, paddingRight, paddingTop, textAlign,
    verticalAlgin,  ///< spelled so in every skin
    zIndex
};

inline constexpr int numStyleKeys = 37;

/** The key as skins spell it. Pure; any thread. */
constexpr const char* styleKeyText (StyleKey key) noexcept
{
    constexpr const char* texts[numStyleKeys] = {
        "background-color", "border-bottom-color", "border-bottom-width", "border-left-color", "border-left-width",
        "border-right-color", "border-right-width", "border-top-color", "border-top-width", "outline-color",
        "outline-width", "caret-color", "cursor", "direction", "font-family", "font-kerning", "font-size",
        "font-style", "color", "color", "font-weight", "left", "top", "height", "width", "margin-bottom",
        "margin-left", "margin-right", "margin-top", "opacity", "padding-bottom", "padding-left",
        "padding-right", "padding-top", "text-align", "vertical-algin", "z-index"
    };
    return texts[static_cast<int> (key)];
}

} // namespace zan
