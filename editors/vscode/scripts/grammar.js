#!/usr/bin/env node
// Writes the TextMate grammars of the line and the service description from
// the row keywords that `scenario-grammar-keywords` prints (the formats table
// the readers match with), so the grammar never keeps a list of its own.
//
//   node scripts/grammar.js --keywords PROGRAM          rewrite syntaxes/*.json
//   node scripts/grammar.js --keywords PROGRAM --check  fail when they differ
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const files = {
  line: { name: 'Scenario line description', scope: 'source.scenario.line' },
  service: { name: 'Scenario service description', scope: 'source.scenario.service' },
};

function grammarPath(file) {
  return path.join(__dirname, '..', 'syntaxes', `scenario-${file}.tmLanguage.json`);
}

// The keyword entries, parsed from the program's output.
function readKeywords(text) {
  const entries = [];
  for (const row of text.split('\n')) {
    if (row === '') continue;
    const [file, match, ...words] = row.split('\t');
    if (!(file in files) || (match !== 'any' && match !== 'exact') || words.length === 0 ||
        words.some((w) => w === '')) {
      throw new Error(`unexpected keyword row: ${JSON.stringify(row)}`);
    }
    entries.push({ file, match, words });
  }
  return entries;
}

function escape(text) {
  return text.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&');
}

// A word as the reader compares it: in any case, only ASCII letters fold.
function word(text, match) {
  const escaped = escape(text);
  if (match === 'exact') return escaped;
  return [...text].map((c) => {
    const lower = c.toLowerCase();
    const upper = c.toUpperCase();
    return lower !== upper && /[a-z]/i.test(c) ? `[${lower}${upper}]` : escape(c);
  }).join('');
}

// One field: everything up to the next comma or line end.
const field = '[^,\\r\\n]';
// A keyword field that holds a dash is passed over and the next field read in
// its place (at most twice in the lists), so a dash in front disables a row.
const dashField = `${field}*-${field}*(?:,|$)\\s*`;
const skipped = `((?>(?:${dashField}){0,2}))`;

function keywordField(entries) {
  const alternatives = entries.map((e) =>
    e.words.map((w) => `(?=${field}*?${word(w, e.match)})`).join(''));
  return `(?:${alternatives.join('|')})${field}*?(?=\\s*(?:,|$))`;
}

function grammar(file, entries) {
  const own = entries.filter((e) => e.file === file);
  if (own.length === 0) throw new Error(`no keywords for the ${file} description`);
  const suffix = 'scenario';
  return {
    name: files[file].name,
    scopeName: files[file].scope,
    patterns: [
      { include: '#entry' },
      { include: '#section' },
      { include: '#unrecognised' },
      { include: '#passedOver' },
      { include: '#values' },
    ],
    repository: {
      entry: {
        comment: 'A row whose keyword field contains one of the keywords of this file.',
        match: `^\\s*${skipped}(${keywordField(own)})`,
        captures: {
          1: { name: `comment.line.passed-over.${suffix}` },
          2: { name: `keyword.other.row.${suffix}` },
        },
      },
      section: {
        comment: 'A field with "[" and "]" that does not begin with a dash: a section header.',
        match: `^\\s*${skipped}((?!-)(?=${field}*\\[)(?=${field}*\\])${field}*?)(?=\\s*(?:,|$))`,
        captures: {
          1: { name: `comment.line.passed-over.${suffix}` },
          2: { name: `entity.name.section.${suffix}` },
        },
      },
      unrecognised: {
        comment: 'A keyword field that names no row of this file: read and passed over.',
        match: `^\\s*${skipped}((?![+-]?[0-9]+(?:[\\s,]|$))[^,\\s"]${field}*?)(?=\\s*(?:,|$))`,
        captures: {
          1: { name: `comment.line.passed-over.${suffix}` },
          2: { name: `meta.field.unrecognised.${suffix}` },
        },
      },
      passedOver: {
        comment: 'Dash fields before a number: the row is off.',
        match: `^\\s*((?>(?:${dashField}){1,2}))`,
        captures: { 1: { name: `comment.line.passed-over.${suffix}` } },
      },
      values: {
        patterns: [
          { name: `punctuation.separator.comma.${suffix}`, match: ',' },
          {
            comment: 'A quoted text runs to its closing quote and may hold commas.',
            name: `string.quoted.double.${suffix}`,
            match: '"[^"\\r\\n]*(?:"|$)',
          },
          {
            comment: 'A number ends at a blank, a comma or the line end.',
            name: `constant.numeric.integer.${suffix}`,
            match: '(?<![^\\s,])[+-]?[0-9]+(?![^\\s,])',
          },
          {
            comment: 'Any other text: a name, a board text.',
            name: `string.unquoted.name.${suffix}`,
            match: `[^\\s,"]${field}*?(?=\\s*(?:,|$))`,
          },
        ],
      },
    },
  };
}

function render(file, entries) {
  return `${JSON.stringify(grammar(file, entries), null, 2)}\n`;
}

function main(argv) {
  const at = argv.indexOf('--keywords');
  if (at < 0 || at + 1 >= argv.length) {
    process.stderr.write('usage: grammar.js --keywords PROGRAM [--check]\n');
    return 2;
  }
  const entries = readKeywords(execFileSync(argv[at + 1], [], { encoding: 'utf8', timeout: 30000 }));
  const check = argv.includes('--check');
  let stale = 0;
  for (const file of Object.keys(files)) {
    const wanted = render(file, entries);
    const target = grammarPath(file);
    if (check) {
      const have = fs.existsSync(target) ? fs.readFileSync(target, 'utf8') : '';
      if (have !== wanted) {
        process.stderr.write(`${path.relative(process.cwd(), target)} differs from the keywords of the ` +
          'formats table; regenerate it: cmake --build build --target vscode-grammar\n');
        stale += 1;
      }
    } else {
      fs.writeFileSync(target, wanted);
    }
  }
  return stale === 0 ? 0 : 1;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { readKeywords, grammar, render };
