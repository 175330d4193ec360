#!/usr/bin/env python3
"""Checks a main-view skin before any C++ reads it.

    skin_lint.py SKIN.svg     prints one line per problem; exit status 1 when there is any

The skin is read the way the widget library reads it: ids are decoded, groups whose id has
no ";" are walked into, id-less groups stay background, and a widget's parts are found by
the prefixes of their raw ids. Checked:
- the document is an svg of 840 x 594 with every drawing inside top-level groups, gradients
  and clip paths in top-level defs, and nothing the library cannot draw (text, masks, ...);
- every widget the main view binds occurs once, with its type and a drawing of some size;
  "version" and "website" only in the "AboutScreen" layer; no other widget and no unknown type;
- no widget is lost: none inside an id-less group, no transform, fill or stroke on a group
  around widgets, no transform on the layer, no combo box in a layer, no hidden images;
- toggles have "off" and "on" groups; buttons an "off" image and, where the view disables
  them, a "disabled" one; sliders, dials, combo boxes, containers and labels their parts, and
  labels a drawing of their own beside their text bounds;
- every text style names an embedded face by family and style, with a readable size;
- buttons, toggles and step buttons are at least 20 x 18; each combo box's open top piece
  starts at its folded button's top;
- every id is unique.
"""

import math
import re
import sys
import xml.etree.ElementTree as ET

WIDTH, HEIGHT = 840, 594
WIDGET_TYPES = ("label", "dial", "slider", "combobox", "toggle", "button", "container", "layer")
EMBEDDED_FACES = {"open sans": "regular", "dseg14 classic": "bold"}
SMALLEST_TEXT = 11
SMALLEST_TARGET = (20, 18)
WAVEFORM_COLOUR = 0xFF325981
NOT_DRAWN_TOP_LEVEL = {"defs", "style", "title", "desc", "metadata"}
NOT_DRAWABLE = {"text", "mask", "filter", "pattern", "marker", "foreignObject", "script", "image"}
DEFINITIONS = {"linearGradient", "radialGradient", "clipPath"}


def _widgets():
    table = {name: "toggle" for name in (
        "play", "click", "bpmSync", "playMute", "sendToRec", "recMute", "saveBuffer1", "saveBuffer2",
        "loadBuffer1", "loadBuffer2", "ignoreFirstAutoSave", "autoSaveOnStop", "autoLoad", "autoSaveOnEnd",
        "overwrite", "bpmFolder", "tagFolder", "bpmSuffix", "tagPrefix", "addBars", "output34",
        "sendInput34", "recReset")}
    switches = ["playSave", "playUndo", "playRedo", "playClear", "playPrev", "playNext"]
    switches += [f"recBars{n}" for n in (1, 2, 3, 4, 6, 8, 12, 16)]
    switches += SHIFTS
    actions = ["bpmMult2", "bpmDiv2", "addTag", "deleteTag", "playLoad", "selectOutputFolder",
               "openOutputFolder", "saveAsDefault", "settings", "about"]
    table.update({name: "button" for name in switches + actions})
    table.update({name: "slider" for name in ("bpm", "playGain", "recGain")})
    table.update({name: "dial" for name in ("playBars", "recBars")})
    table.update({name: "combobox" for name in ("startMode", "tag")})
    table.update({name: "label" for name in ("fileName", "playerFileName", "outputFile")})
    table.update({name: "container" for name in ("playBuffer", "recBuffer1", "recBuffer2")})
    table["AboutScreen"] = "layer"
    return table


SHIFTS = ([f"playShift{sign}{n}Bars" for sign in ("Minus", "Plus") for n in (4, 3, 2, 1)]
          + [f"playShift{sign}{n}Beats" for sign in ("Minus", "Plus") for n in (3, 2, 1)])
ROOT_WIDGETS = _widgets()
LAYER_WIDGETS = {"AboutScreen": {"version": "label", "website": "button"}}
DISABLED_LOOK = set(SHIFTS) | {"bpmMult2", "bpmDiv2"}
EDITABLE_LABELS = {"fileName"}
SLIDERS_WITH_EDITABLE_LABEL = {"playGain", "recGain"}
EDITABLE_COMBO_LABELS = {"tag"}


# ---- reading ids and styles as the library does ---------------------------------------
def decode_id(raw):
    text = raw.replace("_x2C_", ",").replace("_x3B_", ";").replace("_x23_", "#")
    if text.endswith("_"):
        body = text[:-1]
        start = body.rfind("_")
        suffix = body[start + 1:] if start >= 0 else body
        if suffix == "" or suffix.isdigit():
            return body[:start] if start >= 0 else ""
    return text.replace("_", " ")


def split_quoted(text, separator):
    pieces, current, quote = [], "", None
    for c in text:
        if quote:
            quote = None if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c == separator:
            pieces.append(current)
            current = ""
            continue
        current += c
    return pieces + [current]


def parse_style(text):
    """Declarations as the style parser takes them, and the malformed ones."""
    declarations, malformed = {}, []
    for declaration in text.split(";"):
        declaration = declaration.strip(" \n\r\t")
        if not declaration:
            continue
        pieces = split_quoted(declaration, ":")
        if len(pieces) != 2:
            malformed.append(declaration)
            continue
        declarations[pieces[0].strip(" \n\r\t")] = pieces[1].strip(" \n\r\t")
    return declarations, malformed


def parse_colour(text):
    hash_at = text.find("#")
    digits = text[hash_at + 1:] if 0 <= hash_at < len(text) - 1 else text
    if len(digits) == 6:
        digits = "FF" + digits
    digits = "".join(c for c in digits if c in "0123456789abcdefABCDEF")[-8:]
    return int(digits, 16) if digits else 0


def font_size(text):
    """The size in units, or None when the style parser would refuse it."""
    number = text[:-2] if text.endswith(("pt", "px")) else text
    try:
        value = float(number)
    except ValueError:
        return None
    return value if math.isfinite(value) and f"{value:g}" == number else None


def text_style_problems(where, style_text):
    declarations, malformed = parse_style(style_text)
    problems = [f"{where}: malformed style declaration '{d}'" for d in malformed]
    families = [name.strip() for name in split_quoted(declarations.get("font-family", ""), ",")]
    style = declarations.get("font-style", "").lower()
    first = next((name for name in families if name.lower() in EMBEDDED_FACES), None)
    if first is None or EMBEDDED_FACES[first.lower()] != style or families[0] != first:
        problems.append(f"{where}: text style does not name an embedded face by family and style "
                        f"('{style_text}')")
    size = font_size(declarations.get("font-size", ""))
    if size is None:
        problems.append(f"{where}: no readable font-size ('{style_text}')")
    elif size < SMALLEST_TEXT:
        problems.append(f"{where}: text smaller than {SMALLEST_TEXT} units")
    if "color" in declarations and (parse_colour(declarations["color"]) >> 24) == 0:
        problems.append(f"{where}: invisible text colour '{declarations['color']}'")
    return problems


# ---- geometry ---------------------------------------------------------------------------
def local(tag):
    return tag.rsplit("}", 1)[-1]


def number(element, name, default=0.0):
    try:
        return float(re.sub(r"(px)$", "", element.get(name, str(default))))
    except ValueError:
        return default


IDENTITY = (1, 0, 0, 1, 0, 0)


def multiply(first, then):
    """The affine matrix (a, b, c, d, e, f) that applies then, then first."""
    a, b, c, d, e, f = first
    a2, b2, c2, d2, e2, f2 = then
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
            a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def transform_matrix(text):
    matrix = IDENTITY
    for name, arguments in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        values = [float(v) for v in re.split(r"[\s,]+", arguments.strip()) if v]
        if name == "translate":
            step = (1, 0, 0, 1, values[0], values[1] if len(values) > 1 else 0)
        elif name == "scale":
            step = (values[0], 0, 0, values[1] if len(values) > 1 else values[0], 0, 0)
        elif name == "matrix" and len(values) == 6:
            step = tuple(values)
        else:
            raise ValueError(f"transform {name} is not supported by this check")
        matrix = multiply(matrix, step)
    return matrix


def path_points(d):
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    points, x, y, start, command, i = [], 0.0, 0.0, (0.0, 0.0), None, 0
    sizes = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7, "Z": 0}
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            if command in "Zz":
                x, y = start
                continue
        size = sizes[command.upper()]
        values = [float(v) for v in tokens[i:i + size]]
        i += size
        relative = command.islower()
        if command.upper() == "H":
            x = values[0] + (x if relative else 0)
        elif command.upper() == "V":
            y = values[0] + (y if relative else 0)
        elif command.upper() == "A":
            x, y = values[5] + (x if relative else 0), values[6] + (y if relative else 0)
        else:
            pairs = [(values[k] + (x if relative else 0), values[k + 1] + (y if relative else 0))
                     for k in range(0, size, 2)]
            points.extend(pairs[:-1])
            x, y = pairs[-1]
        points.append((x, y))
        if command.upper() == "M":
            start = (x, y)
            command = "l" if relative else "L"
    return points


def shape_points(element):
    tag = local(element.tag)
    if tag == "rect":
        x, y, w, h = (number(element, k) for k in ("x", "y", "width", "height"))
        return [(x, y), (x + w, y + h)]
    if tag in ("circle", "ellipse"):
        cx, cy = number(element, "cx"), number(element, "cy")
        rx = number(element, "r") if tag == "circle" else number(element, "rx")
        ry = number(element, "r") if tag == "circle" else number(element, "ry")
        return [(cx - rx, cy - ry), (cx + rx, cy + ry)]
    if tag == "line":
        return [(number(element, "x1"), number(element, "y1")), (number(element, "x2"), number(element, "y2"))]
    if tag in ("polygon", "polyline"):
        values = [float(v) for v in re.split(r"[\s,]+", element.get("points", "").strip()) if v]
        return list(zip(values[0::2], values[1::2]))
    if tag == "path":
        return path_points(element.get("d", ""))
    return []


def stroke_half_width(element):
    declarations, _ = parse_style(element.get("style", ""))
    stroke = element.get("stroke", declarations.get("stroke", "none"))
    if stroke == "none":
        return 0.0
    return float(element.get("stroke-width", declarations.get("stroke-width", "1")).rstrip("px")) / 2


def bounds(element, matrix=IDENTITY):
    """(left, top, right, bottom) of what the element draws (hidden parts too, as JUCE measures
    them), or None."""
    matrix = multiply(matrix, transform_matrix(element.get("transform")))
    boxes = []
    points = shape_points(element)
    if points:
        grow = stroke_half_width(element)
        mapped = [(matrix[0] * px + matrix[2] * py + matrix[4], matrix[1] * px + matrix[3] * py + matrix[5])
                  for px, py in points]
        xs, ys = [p[0] for p in mapped], [p[1] for p in mapped]
        boxes.append((min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow))
    for child in element:
        box = bounds(child, matrix)
        if box:
            boxes.append(box)
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


# ---- the widget tree --------------------------------------------------------------------
class Widget:
    def __init__(self, name, kind, element, decoded, layer):
        self.name, self.kind, self.element, self.decoded, self.layer = name, kind, element, decoded, layer


def collect_widgets(parent, layer, found, problems, carriers=()):
    """Walks children as the library does; carriers are the walked groups around them."""
    for child in parent:
        raw = child.get("id")
        if raw is None:
            for hidden in child.iter():
                if hidden.get("id") and ";" in decode_id(hidden.get("id")):
                    problems.append(f"'{decode_id(hidden.get('id'))}' lies in a group without id: "
                                    "it stays part of the background")
            continue
        decoded = decode_id(raw)
        if ";" not in decoded:
            collect_widgets(child, layer, found, problems, carriers + (child,))
            continue
        name, kind = decoded.split(";")[0], decoded.split(";")[1].lower()
        for carrier in carriers:
            lost = [a for a in ("transform", "fill", "stroke", "style", "class", "opacity") if carrier.get(a)]
            if lost:
                problems.append(f"'{name}': the group '{carrier.get('id')}' around it carries "
                                f"{', '.join(lost)}, which the widget's drawing does not get")
        if kind not in WIDGET_TYPES:
            problems.append(f"'{name}': unknown widget type '{kind}'")
            continue
        widget = Widget(name, kind, child, decoded, layer)
        found.append(widget)
        if kind == "layer":
            if layer:
                problems.append(f"'{name}': a layer inside the layer '{layer}'")
            collect_widgets(child, name, found, problems)


def parts(element, prefix):
    """The children whose lower-cased raw id starts with prefix, in document order."""
    return [c for c in element if c.get("id") is not None and c.get("id").lower().startswith(prefix)]


def state_zero(element, kind):
    """The element that becomes a button's or toggle's normal image (None: none). The last
    match counts; a button without "off" shows all of it, a toggle's "off" group its own "off"."""
    offs = parts(element, "off")
    if kind == "button":
        return offs[-1] if offs else element
    if not offs:
        return None
    inner = parts(offs[-1], "off")
    return inner[-1] if inner else offs[-1]


def target_problems(name, element):
    box = bounds(element) if element is not None else None
    if box is None:
        return [f"'{name}': no normal image to click"]
    width, height = box[2] - box[0], box[3] - box[1]
    if width < SMALLEST_TARGET[0] - 1e-6 or height < SMALLEST_TARGET[1] - 1e-6:
        return [f"'{name}': target {width:g} x {height:g} is smaller than "
                f"{SMALLEST_TARGET[0]} x {SMALLEST_TARGET[1]}"]
    return []


def label_part_problems(where, label, decoded_head, editable):
    problems = []
    decoded = decode_id(label.get("id"))
    at = decoded.find(decoded_head + ";")
    style = decoded[at + len(decoded_head) + 1:] if at >= 0 else ""
    problems += text_style_problems(where, style)
    drawing = [c for c in label if not (c.get("id") or "").lower().startswith(("text", "editor"))]
    if all(bounds(c) is None for c in drawing):
        problems.append(f"{where}: no drawing besides its text bounds and edit field")
    editors = parts(label, "editor")
    if editable and not editors:
        problems.append(f"{where}: no 'editor' part, so it cannot be edited")
    for editor in editors[:1]:
        decoded_editor = decode_id(editor.get("id"))
        at = decoded_editor.find("editor;")
        problems += text_style_problems(f"{where} editor", decoded_editor[at + 7:] if at >= 0 else "")
    return problems


def state_label_problems(where, button):
    """Labels of button states: every one needs an embedded face."""
    problems = []
    for state in button.iter():
        for label in [c for c in state if c.get("id", "").startswith("label")]:
            problems += label_part_problems(where, label, "label", editable=False)
    return problems


def check_button(widget):
    problems = target_problems(widget.name, state_zero(widget.element, "button"))
    if widget.name in DISABLED_LOOK and not parts(widget.element, "disabled"):
        problems.append(f"'{widget.name}': no 'disabled' image, though the view disables it")
    return problems + state_label_problems(f"'{widget.name}'", widget.element)


def check_toggle(widget):
    problems = []
    children = [c.get("id", "").lower() for c in widget.element if c.get("id") is not None]
    for group in ("off", "on"):
        if not any(raw.startswith(group) for raw in children):
            problems.append(f"'{widget.name}': toggle without an '{group}' group")
    return problems + target_problems(widget.name, state_zero(widget.element, "toggle")) + \
        state_label_problems(f"'{widget.name}'", widget.element)


def check_slider(widget):
    wanted = ("label", "track", "thumb", "fill") if widget.kind == "slider" else ("label", "up", "down")
    problems = [f"'{widget.name}': no '{part}' part" for part in wanted if not parts(widget.element, part)]
    for label in parts(widget.element, "label")[:1]:
        editable = widget.name in SLIDERS_WITH_EDITABLE_LABEL
        problems += label_part_problems(f"'{widget.name}' value label", label, "label", editable)
    for step in ("up", "down"):
        for button in parts(widget.element, step)[:1]:
            problems += target_problems(f"{widget.name} {step}", state_zero(button, "button"))
    return problems


def check_combobox(widget):
    problems = []
    folded = parts(widget.element, "folded")
    opened = parts(widget.element, "open")
    if not folded:
        return [f"'{widget.name}': no 'folded' button"]
    normal = state_zero(folded[0], "button")
    problems += target_problems(f"{widget.name} folded", normal)
    labels = [c for c in normal if c.get("id", "").startswith("label")]
    if not labels:
        problems.append(f"'{widget.name}': the folded button has no label for the chosen text")
    for label in labels[:1]:
        problems += label_part_problems(f"'{widget.name}' folded label", label, "label",
                                        widget.name in EDITABLE_COMBO_LABELS)
    pieces = dict.fromkeys(("top", "center", "bottom", "list-item"))
    for group in opened:
        for part, piece in pieces.items():
            if piece is None:
                pieces[part] = (parts(group, part) or [None])[0]
    for part, piece in pieces.items():
        if piece is None:
            problems.append(f"'{widget.name}': no '{part}' piece in an 'open' group")
    if pieces["list-item"] is not None:
        problems += state_label_problems(f"'{widget.name}' list item", pieces["list-item"])
    top, folded_box = bounds(pieces["top"]) if pieces["top"] is not None else None, bounds(normal)
    if top and folded_box and abs(top[1] - folded_box[1]) > 0.01:
        problems.append(f"'{widget.name}': the open top piece starts at y {top[1]:g}, "
                        f"not at the folded button's top {folded_box[1]:g}")
    return problems


def check_label(widget):
    return label_part_problems(f"'{widget.name}'", widget.element, "label", widget.name in EDITABLE_LABELS)


def check_container(widget):
    decoded = widget.decoded
    at = decoded.find("container;")
    declarations, malformed = parse_style(decoded[at + 10:] if at >= 0 else "")
    problems = [f"'{widget.name}': malformed style declaration '{d}'" for d in malformed]
    if parse_colour(declarations.get("color", "")) != WAVEFORM_COLOUR:
        problems.append(f"'{widget.name}': waveform colour is not #325981")
    return problems


def check_layer(widget):
    problems = []
    if widget.element.get("transform"):
        problems.append(f"'{widget.name}': a layer carries a transform")
    box = bounds(widget.element)
    if box is None or box[0] > 0 or box[1] > 0 or box[2] < WIDTH or box[3] < HEIGHT:
        problems.append(f"'{widget.name}': the layer does not cover the document")
    return problems


CHECKS = {"button": check_button, "toggle": check_toggle, "slider": check_slider, "dial": check_slider,
          "combobox": check_combobox, "label": check_label, "container": check_container, "layer": check_layer}


# ---- the document -----------------------------------------------------------------------
def is_hidden(element):
    declarations, _ = parse_style(element.get("style", ""))
    return element.get("display") == "none" or declarations.get("display") == "none"


def document_problems(root):
    problems = []
    if (number(root, "width"), number(root, "height")) != (WIDTH, HEIGHT) or \
            [float(v) for v in root.get("viewBox", "").split()] != [0, 0, WIDTH, HEIGHT]:
        problems.append(f"the document is not {WIDTH} x {HEIGHT}")
    definitions = set()
    for child in root:
        tag = local(child.tag)
        if tag == "defs":
            definitions.update(d.get("id") for d in child if d.get("id"))
        elif tag != "g" and tag not in NOT_DRAWN_TOP_LEVEL:
            problems.append(f"a top-level <{tag}> outside the groups: it would be drawn in every widget")
    parents = {c: p for p in root.iter() for c in p}
    seen_ids = set()
    for element in root.iter():
        tag = local(element.tag)
        if tag in NOT_DRAWABLE:
            problems.append(f"a <{tag}> element, which the skin must not use")
        if tag in DEFINITIONS and not (local(parents[element].tag) == "defs" and parents[parents[element]] is root):
            problems.append(f"<{tag}> '{element.get('id')}' outside the top-level defs")
        for value in element.attrib.values():
            for reference in re.findall(r"url\(#([^)]+)\)", value):
                if reference not in definitions:
                    problems.append(f"a reference to '#{reference}', which is not in the top-level defs")
        for key, value in element.attrib.items():
            if local(key) == "href" and value.startswith("#") and value[1:] not in definitions:
                problems.append(f"a reference to '{value}', which is not in the top-level defs")
        raw = element.get("id")
        if raw is not None:
            if raw in seen_ids:
                problems.append(f"the id '{raw}' occurs more than once")
            seen_ids.add(raw)
    return problems


def depth(element):
    return 1 + max((depth(c) for c in element), default=0)


def widget_problems(root):
    problems, found = [], []
    collect_widgets(root, None, found, problems)
    for layer, table in [(None, ROOT_WIDGETS)] + list(LAYER_WIDGETS.items()):
        present = [w for w in found if w.layer == layer]
        where = f"in the layer '{layer}'" if layer else "at the root"
        for name, kind in table.items():
            matches = [w for w in present if w.name == name]
            if not matches:
                elsewhere = [w.layer for w in found if w.name == name]
                found_at = "" if not elsewhere else \
                    f"; found in '{elsewhere[0]}'" if elsewhere[0] else "; found at the root"
                problems.append(f"'{name}' ({kind}) is missing {where}{found_at}")
            elif len(matches) > 1:
                problems.append(f"'{name}' occurs {len(matches)} times {where}")
            elif matches[0].kind != kind:
                problems.append(f"'{name}' is a {matches[0].kind}, not a {kind}")
        for widget in present:
            if widget.name not in table:
                problems.append(f"'{widget.name}' ({widget.kind}) {where} is bound to nothing")
            if layer and widget.kind == "combobox":
                problems.append(f"'{widget.name}': a combo box in the layer '{layer}'")
    for widget in found:
        box = bounds(widget.element)
        if box is None or box[2] - box[0] < 1 or box[3] - box[1] < 1 or max(map(abs, box)) > 100000:
            problems.append(f"'{widget.name}' has no usable drawing")
        problems += CHECKS[widget.kind](widget)
        for element in widget.element.iter():
            if element is not widget.element and is_hidden(element) and \
                    not (widget.kind == "combobox" and element.get("id", "").lower().startswith("open")):
                problems.append(f"'{widget.name}': a hidden drawing '{element.get('id')}', "
                                "which the widget would never show")
    return problems


def lint_tree(root):
    if depth(root) > 256:
        return ["nested deeper than 256 elements"]
    if local(root.tag) != "svg":
        return ["the root element is not svg"]
    return document_problems(root) + widget_problems(root)


def lint_file(path):
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as error:
        return [f"cannot read the skin: {error}"]
    return lint_tree(root)


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    problems = lint_file(arguments[0])
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{arguments[0]}: no problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
