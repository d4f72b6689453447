// Writes a page that shows RTF documents as rtf_to_html renders them and
// checks them in the browser that opens it: a script compares each
// rendering's text, word for word, with rtf_to_text's text of the same
// document, and the computed style of marked words with what they should
// have, and writes its findings into the page (read back with --dump-dom).
//
//   render_page PAGE.html EXPECTATIONS DOCUMENT.rtf... [--styled DOCUMENT.rtf...]
//   render_page --html [--styled] DOCUMENT.rtf      (prints the rendering)
//
// The documents after --styled are rendered with their look, and named
// "styled:" and their file name in EXPECTATIONS. It has lines
// "document<TAB>words<TAB>check<TAB>value", where check is a CSS property
// of the element around the words (color, background-color, font-weight,
// font-style, text-decoration-line and -style, which its ancestors may
// carry, text-align), font-size-above (a font larger than the body's),
// font-size-pt (the size in points), font-family-first (the first family
// named), "href" (the link around them), "block:" and a property of the
// paragraph, heading or list item around them, with "-pt" for a length in
// points (block:margin-left-pt), "cell:" and a property (or "tag") of the
// table cell around them, row-widths, the ratios of the widths of the
// cells of their row ("1:2"), or cell-under, that their cell starts where
// the cell around the words of the value does (the same grid column). The
// page ends with how many checks of each kind agreed.
// The list numbers (\listtext, \pntext) are not rendered as text, so the
// expected text is rtf_to_text's of the document without them (of a mail
// body that wraps an original, the original's text). Once the page has
// loaded, it checks besides that no script of a rendering ran (a hostile
// document's scripts would set `ran`), that the page loaded nothing, and
// that no rendering holds an element or an event handler that could run
// or load something.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "rtf/html/rtf_to_html.h"
#include "rtf/text/rtf_to_text.h"
#include "rtf/wrapped/mail_body_text.h"

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << "\n";
        std::exit(2);
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

char *Allocate(void *, std::size_t length)
{
    return static_cast<char *>(std::malloc(length == 0 ? 1 : length));
}

std::string Html(const std::string &rtf, bool styled)
{
    const RtfToHtmlResult result = RtfToHtml(rtf.data(), rtf.size(), {Allocate, nullptr}, {}, styled);
    if (result.status != RtfReaderStatus::kOk)
        std::exit(3);
    std::string html(result.html, result.length);
    std::free(result.html);
    return html;
}

std::string Text(const std::string &rtf)
{
    std::vector<char> buffer(RtfToTextBound(rtf.size()));
    const RtfToTextResult result = RtfMailBodyToText(rtf.data(), rtf.size(), 0, buffer.data());
    return std::string(buffer.data(), result.length);
}

// The document without its {\listtext ...} and {\pntext ...} groups.
std::string WithoutListNumbers(const std::string &rtf)
{
    std::string out;
    std::size_t i = 0;
    while (i < rtf.size()) {
        const bool number = rtf.compare(i, 10, "{\\listtext") == 0 || rtf.compare(i, 8, "{\\pntext") == 0;
        if (!number) {
            out += rtf[i++];
            continue;
        }
        int depth = 0;
        for (; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;
            } else if (rtf[i] == '{') {
                ++depth;
            } else if (rtf[i] == '}' && --depth == 0) {
                ++i;
                break;
            }
        }
    }
    return out;
}

// A JavaScript string literal holding any UTF-8 text.
std::string Js(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string BaseName(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char *kScript = R"(
function words(text) { return text.split(/\s+/).filter(function (w) { return w.length > 0; }); }
function shownText(section) {
  var copy = section.cloneNode(true);
  copy.querySelectorAll('a[href^="#fn"]').forEach(function (ref) { ref.parentNode.remove(); });
  copy.querySelectorAll('li[id^="fn"]').forEach(function (note) { note.parentNode.remove(); });
  document.body.appendChild(copy);
  var text = copy.innerText;
  copy.remove();
  return text;
}
function around(section, wanted) {
  var walker = document.createTreeWalker(section, NodeFilter.SHOW_TEXT);
  for (var node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.data.indexOf(wanted) >= 0) return node.parentElement;
  }
  return null;
}
function points(value) { return parseFloat(value) * 0.75; }
function near(a, b) { return Math.abs(a - b) < 0.1; }
// The first of the element and its ancestors in the section that has the
// property other than its initial value.
function carried(element, section, property, initial) {
  for (var el = element; el && el !== section; el = el.parentElement) {
    var value = getComputedStyle(el).getPropertyValue(property);
    if (value !== initial) return value;
  }
  return initial;
}
var failures = [], checks = 0, agreement = {};
documents.forEach(function (doc) {
  var section = document.getElementById(doc.id);
  var got = words(shownText(section)).join(' '), want = words(doc.text).join(' ');
  checks++;
  if (got !== want) failures.push(doc.id + ': text differs\n  rendered: ' + got + '\n  expected: ' + want);
  doc.expect.forEach(function (e) {
    checks++;
    var element = around(section, e.words);
    if (!element) { failures.push(doc.id + ': "' + e.words + '" not found'); return; }
    var style = getComputedStyle(element), ok, seen;
    var block = element.closest('p,h1,h2,h3,h4,h5,h6,li');
    var cell = element.closest('td,th');
    if (e.check === 'row-widths') {
      // The widths of the cells of the words' row, as ratios of the
      // narrowest, each within 5 %.
      var widths = cell ? Array.prototype.map.call(cell.parentElement.children, function (c) {
        return c.getBoundingClientRect().width; }) : [];
      var least = Math.min.apply(null, widths), wanted = e.value.split(':').map(parseFloat);
      var leastWanted = Math.min.apply(null, wanted);
      seen = widths.map(function (w) { return (w / least).toFixed(2); }).join(':');
      ok = widths.length === wanted.length && widths.every(function (w, k) {
        return Math.abs(w / least - wanted[k] / leastWanted) < 0.05 * wanted[k] / leastWanted; });
    } else if (e.check === 'cell-under') {
      // The left edges of the two cells, within half a pixel.
      var above = around(section, e.value), aboveCell = above ? above.closest('td,th') : null;
      var offset = cell && aboveCell ? cell.getBoundingClientRect().left - aboveCell.getBoundingClientRect().left : NaN;
      seen = isNaN(offset) ? '(no cell)' : offset.toFixed(1) + 'px off';
      ok = Math.abs(offset) < 0.5;
    } else if (e.check === 'cell:tag') {
      seen = cell ? cell.tagName : '(no cell)';
      ok = seen === e.value;
    } else if (e.check.indexOf('cell:') === 0) {
      var cellProperty = e.check.substring(5), cellPoints = /-pt$/.test(cellProperty);
      if (cellPoints) cellProperty = cellProperty.substring(0, cellProperty.length - 3);
      seen = cell ? getComputedStyle(cell).getPropertyValue(cellProperty) : '(no cell)';
      ok = cellPoints ? near(points(seen), parseFloat(e.value)) : seen === e.value;
    } else if (e.check.indexOf('block:') === 0) {
      var property = e.check.substring(6), inPoints = /-pt$/.test(property);
      if (inPoints) property = property.substring(0, property.length - 3);
      seen = block ? getComputedStyle(block).getPropertyValue(property) : '(no block)';
      ok = inPoints ? near(points(seen), parseFloat(e.value)) : seen === e.value;
    } else if (e.check === 'font-size-pt') {
      seen = style.fontSize;
      ok = near(points(seen), parseFloat(e.value));
    } else if (e.check === 'font-family-first') {
      seen = style.fontFamily.split(',')[0].replace(/^["']|["']$/g, '').trim();
      ok = seen === e.value;
    } else if (e.check === 'background-color') {
      seen = carried(element, section, 'background-color', 'rgba(0, 0, 0, 0)');
      ok = seen === e.value;
    } else if (e.check === 'text-decoration-style') {
      seen = carried(element, section, 'text-decoration-style', 'solid');
      ok = seen === e.value;
    } else if (e.check === 'href') {
      var link = element.closest('a');
      seen = link ? link.getAttribute('href') : '(no link)';
      ok = seen === e.value;
    } else if (e.check === 'font-size-above') {
      seen = style.fontSize;
      ok = parseFloat(seen) > parseFloat(getComputedStyle(section).fontSize);
    } else if (e.check === 'text-decoration-line') {
      seen = '';
      for (var el = element; el && el !== section; el = el.parentElement) seen += getComputedStyle(el).textDecorationLine + ' ';
      ok = seen.indexOf(e.value) >= 0;
    } else {
      seen = style.getPropertyValue(e.check);
      ok = seen === e.value;
    }
    var kind = (doc.styled ? 'styled ' : '') + e.check;
    agreement[kind] = agreement[kind] || [0, 0];
    agreement[kind][1]++;
    if (ok) agreement[kind][0]++;
    if (!ok) failures.push(doc.name + ': "' + e.words + '" ' + e.check + ' is ' + seen + ', not ' + e.value);
  });
});
window.addEventListener('load', function () {
  checks++;
  if (ran) failures.push('a script of a rendering ran');
  performance.getEntriesByType('resource').forEach(function (entry) {
    if (entry.name.indexOf('data:') !== 0) failures.push('the page loaded ' + entry.name);
  });
  documents.forEach(function (doc) {
    var section = document.getElementById(doc.id);
    section.querySelectorAll('script,style,link,base,meta,iframe,object,embed,form,input,svg,math,template')
      .forEach(function (el) { failures.push(doc.name + ': a ' + el.tagName + ' element'); });
    section.querySelectorAll('*').forEach(function (el) {
      Array.prototype.forEach.call(el.attributes, function (a) {
        if (/^on/i.test(a.name)) failures.push(doc.name + ': an ' + a.name + ' attribute');
      });
    });
  });
  var agreed = Object.keys(agreement).sort().map(function (kind) {
    return '  ' + kind + ': ' + agreement[kind][0] + '/' + agreement[kind][1];
  });
  document.getElementById('result').textContent = (failures.length === 0 ? 'PASS ' : 'FAIL ') + checks +
    ' checks\n' + failures.join('\n') + (failures.length ? '\n' : '') + 'agreement by check:\n' + agreed.join('\n');
});
)";

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--html") {
        const bool styled = argc == 4 && std::string(argv[2]) == "--styled";
        std::cout << Html(ReadFile(argv[argc - 1]), styled) << "\n";
        return 0;
    }
    if (argc < 4) {
        std::cerr << "usage: render_page PAGE.html EXPECTATIONS DOCUMENT.rtf...\n";
        return 2;
    }
    std::ostringstream page;
    // The page's own look of tables is for the structure-only renderings.
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>rtf_to_html</title>\n"
            "<style>body{font-family:sans-serif;max-width:50em;margin:1em auto;padding:0 1em}section{border-top:1px "
            "solid #999;"
            "margin-top:1em}section.plain td{border:1px solid #bbb;padding:0 .4em}table{border-collapse:collapse}"
            "#result{white-space:pre-wrap}</style>\n<script>var ran = false;</script></head><body>\n<pre "
            "id=\"result\">NOT RUN</pre>\n";
    std::ostringstream documents;
    const std::string expectations = ReadFile(argv[2]);
    bool styled = false;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--styled") {
            styled = true;
            continue;
        }
        const std::string rtf = ReadFile(argv[i]);
        const std::string name = (styled ? "styled:" : "") + BaseName(argv[i]);
        const std::string id = "doc" + std::to_string(i - 2);
        page << "<section id=\"" << id << "\" class=\"" << (styled ? "styled" : "plain") << "\">\n"
             << Html(rtf, styled) << "\n</section>\n";
        documents << "{id:" << Js(id) << ",name:" << Js(name) << ",styled:" << (styled ? "true" : "false")
                  << ",text:" << Js(Text(WithoutListNumbers(rtf))) << ",expect:[";
        std::istringstream lines(expectations);
        std::string line;
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            std::string field;
            while (std::getline(parts, field, '\t'))
                fields.push_back(field);
            if (fields.size() != 4 || fields[0] != name)
                continue;
            documents << "{words:" << Js(fields[1]) << ",check:" << Js(fields[2]) << ",value:" << Js(fields[3]) << "},";
        }
        documents << "]},\n";
    }
    page << "<script>\nvar documents = [\n" << documents.str() << "];\n" << kScript << "</script>\n</body></html>\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << page.str();
    return out ? 0 : 1;
}
