#!/usr/bin/env python3
"""Reads a web page or a JSON answer on stdin and prints its parts, one a
line, for the score server's tests to compare.

html: every tag is parsed by Python's html.parser and checked to close in
order; prints "title", "h1", "h2" texts, each table row as
"row<TAB>rank<TAB>name<TAB>score<TAB>when<TAB>datetime<TAB>class", links as
"link<TAB>rel<TAB>href<TAB>text", the search form as "form<TAB>action<TAB>
method<TAB>input", an inline image as "img<TAB>scheme", any fault as
"fault<TAB>what".
json: parses the document and prints every value as "path=value", with
names in UTF-8.
"""
import html.parser
import json
import sys

VOID = {"meta", "img", "input", "br", "link", "hr"}


class Parts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.lines = []
        self.text = None
        self.row = None
        self.cell = None
        self.link = None
        self.datetime = ""

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag not in VOID:
            self.open.append(tag)
        if tag in ("title", "h1", "h2"):
            self.text = [tag, ""]
        if tag == "tr" and "tbody" in self.open:
            self.row = {"cells": [], "class": attrs.get("class", "")}
            self.datetime = ""
        if tag == "td" and self.row is not None:
            self.cell = ""
        if tag == "time":
            self.datetime = attrs.get("datetime", "")
        if tag == "a":
            self.link = [attrs.get("rel", ""), attrs.get("href", ""), ""]
        if tag == "form":
            self.lines.append("form\t%s\t%s" % (attrs.get("action", ""), attrs.get("method", "")))
        if tag == "input":
            self.lines.append("input\t%s" % attrs.get("name", ""))
        if tag == "img":
            self.lines.append("img\t%s" % attrs.get("src", "").split(",")[0])

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.lines.append("fault\t</%s> closes %s" % (tag, self.open[-1] if self.open else "nothing"))
        else:
            self.open.pop()
        if self.text is not None and tag == self.text[0]:
            self.lines.append("%s\t%s" % (self.text[0], " ".join(self.text[1].split())))
            self.text = None
        if tag == "td" and self.row is not None and self.cell is not None:
            self.row["cells"].append(" ".join(self.cell.split()))
            self.cell = None
        if tag == "tr" and self.row is not None:
            self.lines.append("row\t" + "\t".join(self.row["cells"] + [self.datetime, self.row["class"]]))
            self.row = None
        if tag == "a" and self.link is not None:
            self.lines.append("link\t%s\t%s\t%s" % (self.link[0], self.link[1], " ".join(self.link[2].split())))
            self.link = None

    def handle_data(self, data):
        for part in (self.text, self.link):
            if part is not None:
                part[-1] += data
        if self.cell is not None:
            self.cell += data


def flatten(value, path, out):
    if isinstance(value, dict):
        for key, item in value.items():
            flatten(item, path + "." + key if path else key, out)
    elif isinstance(value, list):
        out.append("%s#=%d" % (path, len(value)))
        for index, item in enumerate(value):
            flatten(item, "%s.%d" % (path, index), out)
    else:
        out.append("%s=%s" % (path, value))


def main():
    text = sys.stdin.buffer.read().decode("utf-8")
    if sys.argv[1] == "json":
        out = []
        flatten(json.loads(text), "", out)
        lines = out
    else:
        parts = Parts()
        parts.feed(text)
        parts.close()
        lines = parts.lines + ["fault\tunclosed %s" % tag for tag in parts.open]
        if not text.startswith("<!DOCTYPE html>"):
            lines.append("fault\tno HTML5 doctype")
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
