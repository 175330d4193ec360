#!/usr/bin/env python3
"""The skin lint finds each fault it is there for: one damaged copy of the product skin per case.

    skin_lint_test.py [SKIN.svg]
"""

import copy
import pathlib
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import skin_lint  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[3]
SKIN = SOURCE / "plugin/editor/skin/MainSkin.svg"
GENERATOR = SOURCE / "scripts/make-skin.py"
SVG = "{http://www.w3.org/2000/svg}"


def widget(root, name, kind):
    """The element of the widget "name;kind", found by its decoded id."""
    for element in root.iter():
        raw = element.get("id")
        if raw and skin_lint.decode_id(raw).split(";")[:2] == [name, kind]:
            return element
    raise KeyError(name)


def parent_of(root, element):
    return next(p for p in root.iter() if element in list(p))


def child(element, prefix):
    return next(c for c in element if c.get("id", "").lower().startswith(prefix))


def rename(root, name, kind, new_id):
    widget(root, name, kind).set("id", new_id)


def remove(element, prefix):
    element.remove(child(element, prefix))


def move(root, element, new_parent):
    parent_of(root, element).remove(element)
    new_parent.append(element)


def group(root, gid=None, **attributes):
    g = ET.SubElement(root, f"{SVG}g", {"id": gid} if gid else {})
    g.attrib.update(attributes)
    return g


def restyle(element, old, new):
    element.set("id", element.get("id").replace(old, new))


def label_part(root, name, kind):
    return child(widget(root, name, kind), "label")


def folded_label(root, name):
    normal = child(child(widget(root, name, "combobox"), "folded"), "off")
    return child(normal, "label")


def combo_piece(root, name, piece):
    return child(child(widget(root, name, "combobox"), "open"), piece)


def about(root):
    return widget(root, "AboutScreen", "layer")


# Each case damages the skin in one way and names what the lint must say about it: texts
# that some problem contains, or tuples of texts that one problem contains together.
CASES = [
    ("a name with another case is missing and bound to nothing",
     lambda r: rename(r, "play", "toggle", "Play_x3B_toggle"), ["'play' (toggle) is missing", "'Play' (toggle)"]),
    ("a widget drawn twice",
     lambda r: parent_of(r, widget(r, "recBars4", "button")).append(copy.deepcopy(widget(r, "recBars4", "button"))),
     ["'recBars4' occurs 2 times"]),
    ("a widget of the wrong type",
     lambda r: rename(r, "bpm", "slider", "bpm_x3B_dial"), ["'bpm' is a dial, not a slider"]),
    ("an unknown type",
     lambda r: rename(r, "overwrite", "toggle", "overwrite_x3B_switch"), ["unknown widget type 'switch'"]),
    ("a toggle without its on group",
     lambda r: remove(widget(r, "autoLoad", "toggle"), "on"), ["'autoLoad': toggle without an 'on' group"]),
    ("a toggle without its off group",
     lambda r: remove(widget(r, "addBars", "toggle"), "off"), ["'addBars': toggle without an 'off' group"]),
    ("a shift button without its disabled look",
     lambda r: remove(widget(r, "playShiftPlus1Beats", "button"), "disabled"),
     ["'playShiftPlus1Beats': no 'disabled' image"]),
    ("the file name label cannot be edited",
     lambda r: remove(widget(r, "fileName", "label"), "editor"), ["'fileName': no 'editor' part"]),
    ("a gain label cannot be edited",
     lambda r: remove(label_part(r, "recGain", "slider"), "editor"), ["'recGain' value label: no 'editor' part"]),
    ("the tag box cannot be typed into",
     lambda r: remove(folded_label(r, "tag"), "editor"), ["'tag' folded label: no 'editor' part"]),
    ("a slider without thumb",
     lambda r: remove(widget(r, "playGain", "slider"), "thumb"), ["'playGain': no 'thumb' part"]),
    ("a dial without its step-up button",
     lambda r: remove(widget(r, "recBars", "dial"), "up"), ["'recBars': no 'up' part"]),
    ("a combo box without its bottom piece",
     lambda r: remove(child(widget(r, "startMode", "combobox"), "open"), "bottom"),
     ["'startMode': no 'bottom' piece"]),
    ("a combo box's open list starting below its folded button",
     lambda r: combo_piece(r, "tag", "top").set("y", "441"), ["'tag': the open top piece starts at y 441"]),
    ("a system font in a label",
     lambda r: restyle(widget(r, "outputFile", "label"), "Open_Sans", "DejaVu_Sans"),
     ["'outputFile': text style does not name an embedded face"]),
    ("an embedded family without its style",
     lambda r: restyle(label_part(r, "bpm", "slider"), "font-style:Bold", "font-style:Regular"),
     ["'bpm' value label: text style does not name an embedded face"]),
    ("a face that the style parser would not take",
     lambda r: restyle(label_part(r, "playBars", "dial"), "font-size:13pt", "font-size:13.0pt"),
     ["'playBars' value label: no readable font-size"]),
    ("text too small to read",
     lambda r: restyle(widget(r, "playerFileName", "label"), "font-size:12pt", "font-size:9pt"),
     ["'playerFileName': text smaller than 11 units"]),
    ("a list item with a system font",
     lambda r: restyle(child(child(child(combo_piece(r, "startMode", "list-item"), "off"), "off"), "label"),
                       "Open_Sans", "Sans"),
     ["'startMode' list item: text style does not name an embedded face"]),
    ("a label drawn by nothing but its text bounds",
     lambda r: widget(r, "version", "label").remove(widget(r, "version", "label")[0]),
     ["'version': no drawing besides its text bounds"]),
    ("a waveform placeholder of another colour",
     lambda r: rename(r, "recBuffer2", "container", "recBuffer2_x3B_container_x3B_color:_x23_ff0000"),
     ["'recBuffer2': waveform colour is not #325981"]),
    ("a label without any drawing",
     lambda r: [widget(r, "playerFileName", "label").remove(e) for e in list(widget(r, "playerFileName", "label"))],
     ["'playerFileName' has no usable drawing"]),
    ("a drawing far outside the document",
     lambda r: widget(r, "recBuffer1", "container").set("x", "200000"), ["'recBuffer1' has no usable drawing"]),
    ("a target too small to hit",
     lambda r: [e.set("width", "12") for e in widget(r, "addTag", "button").iter(f"{SVG}rect")],
     [("'addTag': target ", " x 24 is smaller than 20 x 18")]),
    ("a drawing outside the top-level groups",
     lambda r: ET.SubElement(r, f"{SVG}rect", {"width": "5", "height": "5"}),
     ["a top-level <rect> outside the groups"]),
    ("a gradient inside a group",
     lambda r: ET.SubElement(group(r, "Shading"), f"{SVG}linearGradient", {"id": "shade"}),
     ["<linearGradient> 'shade' outside the top-level defs"]),
    ("a fill referring to nothing in the top-level defs",
     lambda r: widget(r, "settings", "button")[0][0].set("fill", "url(#nowhere)"),
     ["a reference to '#nowhere'"]),
    ("text left in the drawing",
     lambda r: ET.SubElement(r.find(f"{SVG}g"), f"{SVG}text").__setattr__("text", "BPM"),
     ["a <text> element"]),
    ("a transform on the layer",
     lambda r: about(r).set("transform", "translate(0 10)"), ["'AboutScreen': a layer carries a transform"]),
    ("a layer that leaves part of the view uncovered",
     lambda r: about(r).remove(about(r)[0]), ["'AboutScreen': the layer does not cover the document"]),
    ("a combo box in the layer",
     lambda r: move(r, widget(r, "startMode", "combobox"), about(r)),
     ["'startMode' (combobox) is missing at the root", "'startMode': a combo box in the layer"]),
    ("the version label outside the layer",
     lambda r: move(r, widget(r, "version", "label"), r.find(f"{SVG}g")),
     ["'version' (label) is missing in the layer 'AboutScreen'; found at the root",
      "'version' (label) at the root is bound to nothing"]),
    ("a widget in a group without id",
     lambda r: move(r, widget(r, "playLoad", "button"), group(r)),
     ["'playLoad' (button) is missing", "'playLoad;button' lies in a group without id"]),
    ("a transform on a group around widgets",
     lambda r: r.find(f"{SVG}g[@id='Output']").set("transform", "translate(0 2)"),
     ["'fileName': the group 'Output' around it carries transform"]),
    ("a hidden normal image",
     lambda r: child(widget(r, "playUndo", "button"), "off").set("style", "display:none"),
     ["'playUndo': a hidden drawing"]),
    ("an id used twice",
     lambda r: widget(r, "saveBuffer1", "toggle")[0].set("id", "off"), ["the id 'off' occurs more than once"]),
]


class SkinLintTest(unittest.TestCase):
    def setUp(self):
        self.root = ET.parse(SKIN).getroot()

    def test_the_product_skin_is_clean(self):
        self.assertEqual(skin_lint.lint_tree(self.root), [])

    def test_each_fault_is_reported(self):
        for description, damage, expected in CASES:
            with self.subTest(description):
                root = copy.deepcopy(self.root)
                damage(root)
                problems = skin_lint.lint_tree(root)
                for texts in expected:
                    texts = texts if isinstance(texts, tuple) else (texts,)
                    self.assertTrue(any(all(t in p for t in texts) for p in problems), f"{texts} not in {problems}")

    def test_list_pieces_may_lie_in_several_open_groups(self):
        combo = widget(self.root, "startMode", "combobox")
        first = child(combo, "open")
        second = ET.SubElement(combo, f"{SVG}g", {"id": "open_99_"})
        bottom = child(first, "bottom")
        first.remove(bottom)
        second.append(bottom)
        self.assertEqual(skin_lint.lint_tree(self.root), [])

    def test_ids_decode_as_the_library_decodes_them(self):
        cases = [("recBars4_x3B_button_2_", "recBars4;button"),
                 ("recBuffer1_x3B_container_x3B_color:_x23_325981_1_", "recBuffer1;container;color:#325981"),
                 ("a_b;button", "a b;button"), ("a_b;button_3_", "a_b;button"), ("12_", ""),
                 ("label_x3B_font-family:Open_Sans_x2C_Sans", "label;font-family:Open Sans,Sans"),
                 ("label;font-size:9pt_2_", "label;font-size:9pt")]
        for raw, decoded in cases:
            with self.subTest(raw):
                self.assertEqual(skin_lint.decode_id(raw), decoded)

    def test_unreadable_documents_are_reported(self):
        self.assertEqual(skin_lint.lint_tree(ET.fromstring("<html/>")), ["the root element is not svg"])
        deep = "<svg>" + "<g id='x'>" * 300 + "</g>" * 300 + "</svg>"
        self.assertEqual(skin_lint.lint_tree(ET.fromstring(deep)), ["nested deeper than 256 elements"])


class SkinGeneratorTest(unittest.TestCase):
    def test_the_generator_writes_the_committed_skin(self):
        interpreter = GENERATOR.read_text().splitlines()[0][2:]
        if subprocess.run([interpreter, "-c", "import fontTools"], capture_output=True).returncode != 0:
            self.skipTest(f"{interpreter} has no fontTools (Debian's python3-fonttools)")
        with tempfile.TemporaryDirectory() as folder:
            written = pathlib.Path(folder) / "skin.svg"
            subprocess.run([interpreter, str(GENERATOR), str(written)], check=True)
            self.assertTrue(written.read_bytes() == SKIN.read_bytes(),
                            "the committed skin is not what scripts/make-skin.py writes: run it again")


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[-1].startswith("-"):
        SKIN = pathlib.Path(sys.argv.pop())
    unittest.main()
