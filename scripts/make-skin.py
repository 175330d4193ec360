#!/usr/bin/python3
"""Writes the product skin: the SVG document the main view is built from.

    scripts/make-skin.py [output.svg] [--preview STATE]

Without an output the skin goes to plugin/editor/skin/MainSkin.svg. It is drawn at
840 x 594 units, the editor's default size. Every widget is a group whose id names it
and its type ("play;toggle"), written the way drawing programs export ids (";" as
"_x3B_", "#" as "_x23_", "," as "_x2C_", a space as "_"). Captions are glyph outlines
taken from Debian's Open Sans Regular, so the skin never depends on installed fonts;
texts that change at run time are labels styled with the two faces the widget library
embeds. Needs Debian's python3-fonttools, fonts-open-sans and fonts-dseg.

--preview writes a copy for looking at the artwork with an ordinary SVG viewer:
every widget shows its "normal", "over", "down", "on" or "disabled" image, or the
About layer ("about"), the open combo-box lists ("open"), the edit fields ("editing")
are shown, or the toggles that the view hides at times are hidden ("hidden"). A preview is
not a skin: states are hidden with display:none, which the widget library would obey.

Only fixed numbers and glyph outlines are used, so every run writes the same bytes.
"""

import argparse
import itertools
import math
import pathlib
import sys
import xml.etree.ElementTree as ET

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

WIDTH, HEIGHT = 840, 594
OPEN_SANS = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"

# Palette: a dark ground, panels a step lighter, one warm accent for "on".
BACKGROUND = "#121418"
PANEL = "#1a1d23"
PANEL_EDGE = "#262a32"
WELL = "#0b0d10"
WELL_EDGE = "#23272e"
WELL_GRID = "#161a20"
FACE = "#262b34"
FACE_OVER = "#323845"
FACE_DOWN = "#1b1f26"
FACE_EDGE = "#3a404c"
FACE_ON = "#3a2e17"
FACE_DISABLED = "#1c1f25"
TEXT = "#d3d8e0"
TEXT_DIM = "#8c939f"
TEXT_DISABLED = "#474d58"
ACCENT = "#f2a93b"
LED_OFF = "#3d434e"
WHITE = "#ffffff"
BLUE_TEXT = "#5896d2"
WAVEFORM = "#325981"

# Text styles of the labels: the embedded faces, named by family and style.
SANS_FACE = ("font-family:Open Sans", "font-style:Regular")
LCD_FACE = ("font-family:DSEG14 Classic", "font-style:Bold")

CAPTION = 12      # caption outlines, units per em
SMALL = 11        # the smallest text in the skin
TITLE = 12


def fmt(value):
    """A coordinate with at most two decimals and no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def encode_id(text):
    """The id as a drawing program exports it."""
    assert "_" not in text, text
    for plain, coded in ((";", "_x3B_"), (",", "_x2C_"), ("#", "_x23_"), (" ", "_")):
        text = text.replace(plain, coded)
    return text


class Outliner:
    """Turns text into path data with the glyphs of one TrueType font."""

    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.advances = self.font["hmtx"]
        self.units = self.font["head"].unitsPerEm
        self.cap_height = self.font["OS/2"].sCapHeight / self.units

    def width(self, text, size, tracking=0.0):
        scale = size / self.units
        total = sum(self.advances[self.cmap[ord(c)]][0] for c in text) * scale
        return total + tracking * max(0, len(text) - 1)

    def path(self, text, x, baseline, size, tracking=0.0):
        scale = size / self.units
        pen = SVGPathPen(self.glyphs, ntos=fmt)
        for c in text:
            name = self.cmap[ord(c)]
            self.glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x, baseline)))
            x += self.advances[name][0] * scale + tracking
        return pen.getCommands()


class Ids:
    """Keeps every id of the document unique, as drawing programs do, with "_2_" suffixes.

    Ids that carry style text must stay as they are: a numeric suffix would stop their
    underscores from reading as spaces."""

    def __init__(self):
        self.used = set()

    def part(self, prefix):
        candidate, n = prefix, 1
        while candidate in self.used:
            n += 1
            candidate = f"{prefix}_{n}_"
        self.used.add(candidate)
        return candidate

    def exact(self, text):
        coded = encode_id(text)
        if coded in self.used:
            raise ValueError(f"duplicate id {text}")
        self.used.add(coded)
        return coded

    def styled(self, head, declarations):
        """head;declarations, the declarations reordered until the id is new."""
        for order in itertools.permutations(declarations):
            coded = encode_id(head + ";" + ";".join(order))
            if coded not in self.used:
                self.used.add(coded)
                return coded
        raise ValueError(f"no free id for {head}")


class Skin:
    def __init__(self):
        self.sans = Outliner(OPEN_SANS)
        self.ids = Ids()
        self.root = ET.Element("svg", {
            "xmlns": "http://www.w3.org/2000/svg", "version": "1.1",
            "width": str(WIDTH), "height": str(HEIGHT), "viewBox": f"0 0 {WIDTH} {HEIGHT}"})
        self.states = []          # (widget, preview look, image element)
        self.hidden_groups = []   # layer and combo-box lists, hidden in the document
        self.samples = []         # (label group, sample text, text bounds, style) for previews
        self.editors = []         # edit-field drawings, shown only while editing
        self.sliders = []         # (fill, thumb, track x, track width, thumb width) for previews
        self.hideable = []        # toggles the view hides at times

    # ---- primitives -------------------------------------------------------------
    def group(self, parent, gid=None):
        attributes = {"id": gid} if gid else {}
        return ET.SubElement(parent, "g", attributes)

    def rect(self, parent, x, y, w, h, fill, radius=0.0, stroke=None, gid=None):
        attributes = {}
        if gid:
            attributes["id"] = gid
        attributes.update({"x": fmt(x), "y": fmt(y), "width": fmt(w), "height": fmt(h)})
        if radius:
            attributes["rx"] = fmt(radius)
        attributes["fill"] = fill
        if stroke:
            # strokes sit inside the shape so its outer edge stays where the numbers say
            attributes["stroke"] = stroke
            attributes["stroke-width"] = "1"
            attributes["x"], attributes["y"] = fmt(x + 0.5), fmt(y + 0.5)
            attributes["width"], attributes["height"] = fmt(w - 1), fmt(h - 1)
        return ET.SubElement(parent, "rect", attributes)

    def shape(self, parent, d, fill, gid=None):
        attributes = {"id": gid} if gid else {}
        attributes.update({"d": d, "fill": fill})
        return ET.SubElement(parent, "path", attributes)

    def text(self, parent, text, x, y_centre, size, fill, anchor="start", tracking=0.0):
        """A caption as outlines, vertically centred on y_centre by its capital height."""
        assert size >= SMALL, text
        width = self.sans.width(text, size, tracking)
        if anchor == "middle":
            x -= width / 2
        elif anchor == "end":
            x -= width
        baseline = y_centre + self.sans.cap_height * size / 2
        self.shape(parent, self.sans.path(text, x, baseline, size, tracking), fill)
        return width

    def hidden(self, element):
        """Hidden in the document; the library takes only its children."""
        element.set("style", "display:none")
        self.hidden_groups.append(element)
        return element

    def state(self, widget, parent, prefix, preview):
        element = self.group(parent, self.ids.part(prefix))
        self.states.append((widget, preview, element))
        return element

    # ---- widgets ----------------------------------------------------------------
    def face(self, parent, x, y, w, h, fill, edge):
        self.rect(parent, x, y, w, h, fill, radius=4, stroke=edge)

    def button(self, parent, name, x, y, w, h, draw, disabled_look=False):
        """A push button: normal, hover, pressed and, where asked, a disabled image.

        draw(group, colour) puts the caption or icon on a face of (x, y, w, h)."""
        widget = self.group(parent, self.ids.exact(f"{name};button"))
        self.button_images(widget, x, y, w, h, draw, disabled_look)
        return widget

    def button_images(self, widget, x, y, w, h, draw, disabled_look=False):
        looks = [("off", "normal", FACE, FACE_EDGE, TEXT),
                 ("over", "over", FACE_OVER, FACE_EDGE, WHITE),
                 ("on", "down", FACE_DOWN, ACCENT, ACCENT)]
        if disabled_look:
            looks.append(("disabled", "disabled", FACE_DISABLED, None, TEXT_DISABLED))
        for prefix, preview, fill, edge, ink in looks:
            image = self.state(widget, widget, prefix, preview)
            self.face(image, x, y, w, h, fill, edge)
            draw(image, ink)

    def text_button(self, parent, name, x, y, w, h, caption, disabled_look=False, size=CAPTION):
        draw = lambda g, ink: self.text(g, caption, x + w / 2, y + h / 2, size, ink, "middle")
        return self.button(parent, name, x, y, w, h, draw, disabled_look)

    def operator_button(self, parent, name, x, y, w, h, sign):
        """A tempo step button: a drawn operator sign and a "2", with a disabled look.

        The font's own signs are too small at 1:1 to tell a division or a multiplication
        from a plus; drawn, they keep their dots and their slant."""
        sign_w, gap = 9, 2
        digit_w = self.sans.width("2", CAPTION)
        left = x + (w - sign_w - gap - digit_w) / 2
        cy = y + h / 2

        def draw(g, ink):
            self.shape(g, sign(left + sign_w / 2, cy), ink)
            self.text(g, "2", left + sign_w + gap, cy, CAPTION, ink)
        return self.button(parent, name, x, y, w, h, draw, disabled_look=True)

    def toggle(self, parent, name, x, y, w, h, draw):
        """A toggle: an "off" group with normal and hover images, and an "on" group.

        draw(group, lit) puts the caption or icon on a face of (x, y, w, h)."""
        widget = self.group(parent, self.ids.exact(f"{name};toggle"))
        off = self.group(widget, self.ids.part("off"))
        for prefix, preview, fill in (("off", "normal", FACE), ("over", "over", FACE_OVER)):
            image = self.state(widget, off, prefix, preview)
            self.face(image, x, y, w, h, fill, FACE_EDGE)
            draw(image, False)
        on = self.state(widget, widget, "on", "on")
        self.face(on, x, y, w, h, FACE_ON, ACCENT)
        draw(on, True)
        return widget

    def led_width(self, caption):
        return round(self.sans.width(caption, CAPTION) + 30)

    def led_toggle(self, parent, name, x, y, caption, h=24, width=None, under=None, hideable=False):
        """A toggle with a lamp and a caption; its width follows the caption.

        under: a caption in the background that shows while the view hides the toggle;
        hideable: the view hides the toggle at times (implied by under)."""
        w = width or self.led_width(caption)
        if under:
            self.caption(parent, under, x + w / 2, y + h / 2, "middle")

        def draw(g, lit):
            self.rect(g, x + 8, y + h / 2 - 4, 8, 8, ACCENT if lit else LED_OFF, radius=2)
            self.text(g, caption, x + 22, y + h / 2, CAPTION, WHITE if lit else TEXT)
        widget = self.toggle(parent, name, x, y, w, h, draw)
        if under or hideable:
            self.hideable.append(widget)
        return w

    def label_part(self, parent, head, x, y, w, h, style, editor, sample, text_bounds=None, box=True):
        """A label: box, text bounds and, when editable, the edit field's look.

        head is "name;label" for a widget or "label" for the label part of another widget."""
        label = self.group(parent, self.ids.styled(head, style))
        # without a box, an unpainted area stands for the label's drawing, which must not be empty
        self.rect(label, x, y, w, h, WELL if box else "none", radius=3 if box else 0,
                  stroke=WELL_EDGE if box else None)
        bx, bw = text_bounds or (x + 6, w - 12)
        self.rect(label, bx, y + 3, bw, h - 6, "none", gid=self.ids.part("text-bounds"))
        self.samples.append((label, sample, (bx, y + 3, bw, h - 6), style))
        if editor:
            field = self.rect(label, x, y, w, h, "#151921", radius=3, stroke=ACCENT)
            field.set("id", self.ids.styled(
                "editor", [*SANS_FACE, style_size(style), "color:#ffffff", f"caret-color:{ACCENT}"]))
            self.editors.append(field)
        return label

    def slider(self, parent, name, x, y, label_w, track_w, style, sample, unit=None):
        """A value label, then a horizontal track with a fill and a thumb, 24 high."""
        widget = self.group(parent, self.ids.exact(f"{name};slider"))
        h, thumb_w = 24, 12
        label = self.label_part(widget, "label", x, y, label_w, h, style, True, sample,
                                text_bounds=(x + 6, label_w - 12 - (26 if unit else 0)))
        if unit:
            self.text(label, unit, x + label_w - 7, y + h / 2, SMALL, TEXT_DIM, "end")
        tx = x + label_w + 8
        centre = y + h / 2
        track = self.group(widget, self.ids.part("track"))
        # The track is as high as the thumb is wide: the thumb then centres on its groove.
        self.rect(track, tx, centre - thumb_w / 2, track_w, thumb_w, "none")
        self.rect(track, tx, centre - 2, track_w, 4, WELL, radius=2)
        fill = self.rect(widget, tx, centre - 2, track_w, 4, ACCENT, gid=self.ids.part("fill"))
        thumb = self.group(widget, self.ids.part("thumb"))
        self.sliders.append((fill, thumb, tx, track_w, thumb_w))
        self.rect(thumb, tx, centre - 9, thumb_w, 18, "#c9ced6", radius=3)
        self.rect(thumb, tx + 5, centre - 5, 2, 10, "#6c7380", radius=1)

    def dial(self, parent, name, x, y, label_w, style, sample):
        """A value label between a step-down and a step-up button, 28 high."""
        widget = self.group(parent, self.ids.exact(f"{name};dial"))
        h, bw = 28, 24
        # the frame around the parts is where a vertical drag changes the value
        self.rect(widget, x, y, label_w + 2 * bw + 8, h, PANEL_EDGE, radius=5)
        self.label_part(widget, "label", x + bw + 4, y + 2, label_w, h - 4, style, True, sample)
        for prefix, bx, sign in (("down", x + 2, -1), ("up", x + bw + 8 + label_w - 2, 1)):
            step = self.group(widget, self.ids.part(prefix))
            centre = bx + (bw - 2) / 2
            self.button_images(step, bx, y + 2, bw - 2, h - 4,
                               lambda image, ink, c=centre, d=sign: self.shape(image, arrow(c, y + h / 2, d), ink))

    def combobox(self, parent, name, x, y, w, h, style, editable, samples):
        """A folded button with the chosen text; its list pieces lie in a hidden "open" group."""
        widget = self.group(parent, self.ids.exact(f"{name};combobox"))
        folded = self.group(widget, self.ids.part("folded"))
        for look, preview, fill in (("off", "normal", FACE), ("over", "over", FACE_OVER)):
            image = self.state(folded, folded, look, preview)
            self.face(image, x, y, w, h, fill, FACE_EDGE)
            self.shape(image, chevron(x + w - 12, y + h / 2), TEXT_DIM)
            if look == "off":
                self.label_part(image, "label", x + 2, y + 2, w - 24, h - 4, style, editable, samples[0])
        pieces = self.hidden(self.group(widget, self.ids.part("open")))
        item_h, gap = h - 2, 2
        self.rect(pieces, x, y, w, 6, FACE_EDGE, radius=3, gid=self.ids.part("top"))
        self.rect(pieces, x, y + 6, w, 16, "#20242c", gid=self.ids.part("center"))
        item = self.group(pieces, self.ids.part("list-item"))
        iy = y + 6 + gap
        item_style = [*SANS_FACE, style_size(style), f"color:{BLUE_TEXT}"]
        off = self.group(item, self.ids.part("off"))
        for look, preview, fill in (("off", "normal", "#20242c"), ("over", "over", FACE_OVER)):
            image = self.state(item, off, look, preview)
            self.rect(image, x + 2, iy, w - 4, item_h, fill, radius=2)
            if look == "off":
                self.label_part(image, "label", x + 6, iy, w - 12, item_h, item_style, False, samples[1],
                                box=False)
        on = self.state(item, item, "on", "on")
        self.rect(on, x + 2, iy, w - 4, item_h, FACE_ON, radius=2)
        self.rect(on, x + 2, iy + 4, 2, item_h - 8, ACCENT)
        self.rect(pieces, x, iy + item_h + gap, w, 6, FACE_EDGE, radius=3, gid=self.ids.part("bottom"))
        return widget

    def label(self, parent, name, x, y, w, h, style, sample, editable=False, box=True):
        return self.label_part(parent, f"{name};label", x, y, w, h, style, editable, sample, box=box)

    def container(self, parent, name, x, y, w, h, caption):
        """A waveform well in the background and, over it, the placeholder the view takes."""
        self.rect(parent, x, y, w, h, WELL, radius=4, stroke=WELL_EDGE)
        for i in range(1, 8):
            gx = x + w * i / 8
            self.rect(parent, gx, y + 16, 1, h - 20, WELL_GRID)
        self.rect(parent, x + 4, y + 16 + (h - 20) / 2, w - 8, 1, WELL_GRID)
        self.text(parent, caption, x + 8, y + 9, SMALL, TEXT_DIM)
        self.rect(parent, x + 2, y + 2, w - 4, h - 4, "none",
                  gid=self.ids.exact(f"{name};container;color:{WAVEFORM}"))

    def panel(self, parent, x, y, w, h, title=None):
        self.rect(parent, x, y, w, h, PANEL, radius=6, stroke=PANEL_EDGE)
        if title:
            self.text(parent, title, x + 12, y + 17, TITLE, TEXT_DIM, tracking=1.6)

    def caption(self, parent, text, x, y_centre, anchor="start"):
        return self.text(parent, text, x, y_centre, SMALL, TEXT_DIM, anchor)

    # ---- output -----------------------------------------------------------------
    def write(self, path, preview=None):
        if preview:
            self.apply_preview(preview)
        ET.indent(self.root, space=" ")
        body = ET.tostring(self.root, encoding="unicode")
        header = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                  "<!-- Tessaroon main view skin, written by scripts/make-skin.py: "
                  "change the script, not this file. -->\n")
        pathlib.Path(path).write_text(header + body + "\n", encoding="ascii")

    def apply_preview(self, preview):
        """Shows each widget's image for the look asked for, or its normal one."""
        looks = {}
        for widget, look, _ in self.states:
            looks.setdefault(id(widget), set()).add(look)
        for widget, look, element in self.states:
            wanted = preview if preview in looks[id(widget)] else "normal"
            if look != wanted:
                element.set("style", "display:none")
        for element in self.hidden_groups:
            is_layer = element.get("id").endswith("layer")
            if preview == ("about" if is_layer else "open"):
                del element.attrib["style"]
        for widget in self.hideable if preview == "hidden" else ():
            widget.set("style", "display:none")
        for field in self.editors if preview != "editing" else ():
            field.set("style", "display:none")
        for fill, thumb, x, width, thumb_width in self.sliders:
            fill.set("width", fmt(width * 0.6))
            thumb.set("transform", f"translate({fmt((width - thumb_width) * 0.6)} 0)")
        for label, sample, (x, y, w, h), style in self.samples:
            declarations = dict(d.split(":", 1) for d in style)
            size = float(declarations["font-size"].rstrip("pt"))
            centred = declarations.get("text-align") == "center"
            ET.SubElement(label, "text", {
                "x": fmt(x + w / 2 if centred else x), "y": fmt(y + h / 2 + size * 0.36),
                "text-anchor": "middle" if centred else "start", "font-family": declarations["font-family"],
                "font-size": fmt(size), "font-weight": declarations["font-style"].lower(),
                "fill": declarations["color"]}).text = sample


def style_size(style):
    return next(d for d in style if d.startswith("font-size:"))


def arrow(cx, cy, direction):
    """A small triangle pointing up (1) or down (-1)."""
    s = 5
    if direction > 0:
        return f"M{fmt(cx - s)} {fmt(cy + s / 2)}L{fmt(cx)} {fmt(cy - s / 2)}L{fmt(cx + s)} {fmt(cy + s / 2)}Z"
    return f"M{fmt(cx - s)} {fmt(cy - s / 2)}L{fmt(cx)} {fmt(cy + s / 2)}L{fmt(cx + s)} {fmt(cy - s / 2)}Z"


def chevron(cx, cy):
    return (f"M{fmt(cx - 4)} {fmt(cy - 2)}L{fmt(cx)} {fmt(cy + 2.5)}L{fmt(cx + 4)} {fmt(cy - 2)}"
            f"L{fmt(cx + 4)} {fmt(cy - 0.5)}L{fmt(cx)} {fmt(cy + 4)}L{fmt(cx - 4)} {fmt(cy - 0.5)}Z")


def triangle(cx, cy, direction, size=6):
    """A triangle pointing right (1) or left (-1)."""
    x0, x1 = cx - direction * size * 0.8, cx + direction * size * 0.8
    return f"M{fmt(x0)} {fmt(cy - size)}L{fmt(x1)} {fmt(cy)}L{fmt(x0)} {fmt(cy + size)}Z"


def label_style(colour, size, face=SANS_FACE, centred=False):
    return [*face, f"font-size:{size}pt", f"color:{colour}"] + (["text-align:center"] if centred else [])


def circle_path(cx, cy, r, clockwise=True):
    """A circle of four cubic quarters from the top; the direction decides whether it cuts a hole."""
    k, d = 0.5523 * r, (1 if clockwise else -1)
    quarters = (((cx + d * k, cy - r), (cx + d * r, cy - k), (cx + d * r, cy)),
                ((cx + d * r, cy + k), (cx + d * k, cy + r), (cx, cy + r)),
                ((cx - d * k, cy + r), (cx - d * r, cy + k), (cx - d * r, cy)),
                ((cx - d * r, cy - k), (cx - d * k, cy - r), (cx, cy - r)))
    curves = "".join("C" + " ".join(f"{fmt(x)} {fmt(y)}" for x, y in quarter) for quarter in quarters)
    return f"M{fmt(cx)} {fmt(cy - r)}{curves}Z"


def polygon(points):
    return "M" + "L".join(f"{fmt(x)} {fmt(y)}" for x, y in points) + "Z"


def divide_sign(cx, cy):
    """A bar between two round dots, the dots clear of it: a division sign 9 wide, 11 high."""
    bar = polygon([(cx - 4.5, cy - 0.8), (cx + 4.5, cy - 0.8), (cx + 4.5, cy + 0.8), (cx - 4.5, cy + 0.8)])
    return bar + circle_path(cx, cy - 4, 1.5) + circle_path(cx, cy + 4, 1.5)


def times_sign(cx, cy):
    """Two crossed diagonal bars: a multiplication sign about 8 wide and high."""
    half, t = 3.3, 0.8

    def bar(dx, dy):
        # a bar from (cx - dx, cy - dy) to (cx + dx, cy + dy), t either side of its axis;
        # both bars wind the same way, so their crossing stays filled
        nx, ny = -dy / math.hypot(dx, dy) * t, dx / math.hypot(dx, dy) * t
        return polygon([(cx - dx + nx, cy - dy + ny), (cx + dx + nx, cy + dy + ny),
                        (cx + dx - nx, cy + dy - ny), (cx - dx - nx, cy - dy - ny)])
    return bar(half, half) + bar(half, -half)


def gear(cx, cy):
    """Eight teeth round a ring."""
    points = []
    for i in range(32):
        angle = math.pi * 2 * i / 32
        r = 8 if (i // 2) % 2 == 0 else 6
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return polygon(points) + circle_path(cx, cy, 3, clockwise=False)


def metronome(cx, cy):
    """A tapered body with its pendulum, as an outline."""
    outer = [(cx - 8, cy + 9), (cx - 3.5, cy - 9), (cx + 3.5, cy - 9), (cx + 8, cy + 9)]
    inner = [(cx + 5.6, cy + 7.4), (cx + 2.2, cy - 7.4), (cx - 2.2, cy - 7.4), (cx - 5.6, cy + 7.4)]
    rod = [(cx - 0.8, cy + 5), (cx + 6.2, cy - 8.5), (cx + 7.6, cy - 7.7), (cx + 0.8, cy + 5.6)]
    return polygon(outer) + polygon(inner) + polygon(rod) + polygon(
        [(cx - 6, cy + 3), (cx + 6, cy + 3), (cx + 6, cy + 4.4), (cx - 6, cy + 4.4)])


def build():
    skin = Skin()
    root = skin.root
    # Everything is drawn inside top-level groups; the first one is plain background.
    ground = skin.group(root, "Background")
    skin.rect(ground, 0, 0, WIDTH, HEIGHT, BACKGROUND)
    build_header(skin, skin.group(root, "Header"))
    build_recorder(skin, skin.group(root, "Recorder"))
    build_player(skin, skin.group(root, "Player"))
    build_output(skin, skin.group(root, "Output"))
    build_about(skin, skin.hidden(skin.group(root, skin.ids.exact("AboutScreen;layer"))))
    return skin


def logo(skin, parent, x, y, tile, gap):
    shades = (("#3a404c", 0, 0), (ACCENT, 1, 0), ("#5a6170", 0, 1), ("#2c313a", 1, 1))
    for colour, column, row in shades:
        skin.rect(parent, x + column * (tile + gap), y + row * (tile + gap), tile, tile, colour, radius=tile / 5)


def build_header(skin, g):
    skin.panel(g, 12, 8, 816, 52)
    logo(skin, g, 24, 22, 11, 2)
    skin.text(g, "Tessaroon", 56, 34, 18, TEXT)

    skin.toggle(g, "play", 150, 18, 46, 32,
                lambda i, lit: skin.shape(i, triangle(173, 34, 1, 8), ACCENT if lit else TEXT))
    skin.toggle(g, "click", 202, 18, 40, 32,
                lambda i, lit: skin.shape(i, metronome(222, 34), ACCENT if lit else TEXT))

    skin.led_toggle(g, "bpmSync", 254, 22, "Sync")
    lcd = label_style(TEXT, 13, LCD_FACE)
    skin.slider(g, "bpm", 316, 22, 74, 92, lcd, "120", unit="BPM")
    skin.operator_button(g, "bpmDiv2", 498, 22, 28, 24, divide_sign)
    skin.operator_button(g, "bpmMult2", 530, 22, 28, 24, times_sign)

    skin.combobox(g, "startMode", 570, 22, 176, 24, label_style(BLUE_TEXT, 12), False,
                  ("Start with next host beat", "Start with next host bar"))
    skin.button(g, "settings", 754, 22, 30, 24, lambda i, ink: skin.shape(i, gear(769, 34), ink))
    skin.text_button(g, "about", 788, 22, 30, 24, "?", size=15)


def build_recorder(skin, g):
    skin.panel(g, 12, 68, 404, 336, "RECORDER")
    skin.caption(g, "Take length in bars", 24, 105)
    skin.dial(g, "recBars", 24, 114, 52, label_style(TEXT, 13, LCD_FACE, centred=True), "4")
    for i, bars in enumerate((1, 2, 3, 4, 6, 8, 12, 16)):
        skin.text_button(g, f"recBars{bars}", 142 + i * 33, 114, 29, 28, str(bars))

    for n, (y, caption) in enumerate(((152, "Current take"), (254, "Previous take")), start=1):
        skin.container(g, f"recBuffer{n}", 24, y, 282, 94, caption)
        skin.led_toggle(g, f"saveBuffer{n}", 314, y + 10, "Save", width=90, under="Auto-saved")
        skin.led_toggle(g, f"loadBuffer{n}", 314, y + 40, "To player", width=90, under="Auto-loaded")

    skin.caption(g, "Gain", 24, 374)
    skin.slider(g, "recGain", 56, 362, 70, 100, label_style(TEXT, 12), "0.0 dB")
    x = 242
    x += skin.led_toggle(g, "recMute", x, 362, "Mute") + 8
    skin.led_toggle(g, "recReset", x, 362, "New take")


def build_player(skin, g):
    skin.panel(g, 424, 68, 404, 336, "PLAYER")
    skin.text_button(g, "playPrev", 506, 74, 24, 22, "\u2039", size=16)
    skin.label(g, "playerFileName", 534, 74, 252, 22, label_style(WHITE, 12), "bass idea(4)-120.wav")
    skin.text_button(g, "playNext", 790, 74, 24, 22, "\u203a", size=16)

    skin.caption(g, "Loop length in bars", 436, 105)
    skin.dial(g, "playBars", 436, 114, 52, label_style(TEXT, 13, LCD_FACE, centred=True), "4")
    for i, (name, caption) in enumerate((("playLoad", "Load"), ("playSave", "Save"), ("playClear", "Clear"),
                                         ("playUndo", "Undo"), ("playRedo", "Redo"))):
        skin.text_button(g, name, 554 + i * 53.5, 114, 48, 28, caption)

    skin.container(g, "playBuffer", 436, 152, 380, 110, "Loop")

    bar_x = [516 + i * 38 for i in range(8)]
    skin.caption(g, "Shift bars", 436, 282)
    for i, amount in enumerate((-4, -3, -2, -1, 1, 2, 3, 4)):
        skin.text_button(g, shift_name(amount, "Bars"), bar_x[i], 270, 34, 24, signed(amount), disabled_look=True)
    skin.caption(g, "Shift beats", 436, 312)
    for column, amount in zip((1, 2, 3, 4, 5, 6), (-3, -2, -1, 1, 2, 3)):
        skin.text_button(g, shift_name(amount, "Beats"), bar_x[column], 300, 34, 24, signed(amount),
                         disabled_look=True)

    x = 436 + skin.led_toggle(g, "sendToRec", 436, 332, "Loop into takes") + 8
    # The view hides the two toggles of outputs 3 and 4 together while the host has no such
    # outputs. One phrase across their places says so, broken at the narrow gap between them,
    # each half inside the toggle that covers it.
    gap = 4
    x += skin.led_toggle(g, "output34", x, 332, "Loop to out 3\u20134", hideable=True) + gap
    skin.caption(g, "Outputs 3\u20134", x - gap - 1, 344, "end")
    skin.caption(g, "not available", x + 1, 344)
    skin.led_toggle(g, "sendInput34", x, 332, "Input to out 3\u20134", hideable=True)

    skin.caption(g, "Gain", 436, 374)
    skin.slider(g, "playGain", 468, 362, 70, 100, label_style(TEXT, 12), "-6.0 dB")
    skin.led_toggle(g, "playMute", 654, 362, "Mute")


def shift_name(amount, unit):
    return f"playShift{'Plus' if amount > 0 else 'Minus'}{abs(amount)}{unit}"


def signed(amount):
    return f"+{amount}" if amount > 0 else f"\u2212{-amount}"


def build_output(skin, g):
    skin.panel(g, 12, 412, 816, 174, "OUTPUT")
    skin.caption(g, "Name", 24, 452)
    skin.label(g, "fileName", 60, 440, 150, 24, label_style(BLUE_TEXT, 12), "loop", editable=True)
    skin.caption(g, "Tag", 222, 452)
    skin.combobox(g, "tag", 246, 440, 136, 24, label_style(BLUE_TEXT, 12), True, ("(none)", "guitar"))
    skin.text_button(g, "addTag", 388, 440, 24, 24, "+", size=15)
    skin.text_button(g, "deleteTag", 416, 440, 24, 24, "\u2212", size=15)
    x = 456
    for name, caption in (("tagPrefix", "Tag prefix"), ("addBars", "Bar count"), ("bpmSuffix", "Tempo suffix")):
        x += skin.led_toggle(g, name, x, 440, caption) + 8

    skin.caption(g, "Next file", 24, 486)
    skin.label(g, "outputFile", 76, 474, 468, 24, label_style(WHITE, 12), "guitar loop003(4)-120.wav")
    skin.text_button(g, "selectOutputFolder", 552, 474, 116, 24, "Choose folder\u2026")
    skin.text_button(g, "openOutputFolder", 676, 474, 100, 24, "Open folder")

    skin.caption(g, "Files", 24, 520)
    x = 76
    for name, caption in (("tagFolder", "Tag folder"), ("bpmFolder", "Tempo folder"), ("overwrite", "Overwrite")):
        x += skin.led_toggle(g, name, x, 508, caption) + 8

    skin.caption(g, "Saving", 24, 554)
    x = 76
    for name, caption in (("autoSaveOnEnd", "Save every take"), ("ignoreFirstAutoSave", "Skip first take"),
                          ("autoSaveOnStop", "Save on stop"), ("autoLoad", "Load takes to player")):
        x += skin.led_toggle(g, name, x, 542, caption) + 8
    skin.text_button(g, "saveAsDefault", 690, 542, 126, 24, "Save as default")


def build_about(skin, layer):
    skin.rect(layer, 0, 0, WIDTH, HEIGHT, "#0e1014")
    skin.rect(layer, 170, 110, 500, 374, PANEL, radius=10, stroke=PANEL_EDGE)
    logo(skin, layer, 388, 138, 30, 4)
    skin.text(layer, "Tessaroon", WIDTH / 2, 232, 34, WHITE, "middle")
    skin.label(layer, "version", 320, 258, 200, 24, label_style(WHITE, 13, centred=True), "Version: 0.1.0",
               box=False)
    skin.text(layer, "Records every take you play, cut to whole bars in time with the song.",
              WIDTH / 2, 304, 13, TEXT, "middle")
    skin.text(layer, "Free software under the GNU General Public License, version 3 or later.",
              WIDTH / 2, 330, 12, TEXT_DIM, "middle")
    skin.text(layer, "Typefaces: Open Sans (Apache License 2.0), DSEG14 Classic (SIL Open Font License 1.1).",
              WIDTH / 2, 352, SMALL, TEXT_DIM, "middle")
    skin.text_button(layer, "website", 345, 384, 150, 30, "Visit the website")
    skin.text(layer, "Click anywhere to close", WIDTH / 2, 456, SMALL, TEXT_DIM, "middle")


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "plugin/editor/skin/MainSkin.svg"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=str(default))
    parser.add_argument("--preview", choices=("normal", "over", "down", "on", "disabled", "about", "open",
                                              "editing", "hidden"))
    arguments = parser.parse_args()
    build().write(arguments.output, arguments.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
