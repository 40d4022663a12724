// Tokenises rows of the two scenario text files with the committed grammars,
// the way VS Code does (vscode-textmate on the Oniguruma regular expressions),
// and checks what each field is shown as.
//
// SCENARIO_TOOL, when set, is the scenario-tool program: the embedded
// scenario it exports is tokenised whole as well.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const syntaxes = path.join(__dirname, '..', 'syntaxes');
const scopes = {
  line: ['source.scenario.line', 'scenario-line.tmLanguage.json'],
  service: ['source.scenario.service', 'scenario-service.tmLanguage.json'],
};

// Short names of the scopes a field may get, most specific first.
const kinds = [
  ['keyword', 'keyword.other.row'],
  ['section', 'entity.name.section'],
  ['off', 'comment.line.passed-over'],
  ['unknown', 'meta.field.unrecognised'],
  ['number', 'constant.numeric.integer'],
  ['quoted', 'string.quoted.double'],
  ['name', 'string.unquoted.name'],
];

let grammars;
async function load() {
  if (grammars) return grammars;
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      const found = Object.values(scopes).find(([scope]) => scope === scopeName);
      if (!found) return null;
      const file = path.join(syntaxes, found[1]);
      return vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  grammars = {};
  for (const [file, [scope]] of Object.entries(scopes)) grammars[file] = await registry.loadGrammar(scope);
  return grammars;
}

// The row as "kind:text" words, one per token that is not blanks or a comma.
function describe(grammar, row) {
  const { tokens } = grammar.tokenizeLine(row, vsctm.INITIAL);
  const words = [];
  for (const t of tokens) {
    const text = row.slice(t.startIndex, t.endIndex);
    const scope = t.scopes.join(' ');
    if (scope.includes('punctuation.separator.comma')) continue;
    const kind = kinds.find(([, s]) => scope.includes(s));
    if (!kind) {
      if (text.trim() !== '') words.push(`text:${text}`);
      continue;
    }
    words.push(`${kind[0]}:${text}`);
  }
  return words.join(' | ');
}

// [file, row, what the grammar shows]
const rows = [
  // Rows as the embedded scenario writes them.
  ['line', '[generale]', 'section:[generale]'],
  ['line', 'lunghezza percorso,    88000', 'keyword:lunghezza percorso | number:88000'],
  ['line', 'progressiva chilometrica due,    46000,    -46000,    0',
    'keyword:progressiva chilometrica due | number:46000 | number:-46000 | number:0'],
  ['line', 'ripetizione segnali 4 codici,    0,    90000',
    'keyword:ripetizione segnali 4 codici | number:0 | number:90000'],
  ['line', 'curvad4,  800,  150', 'keyword:curvad4 | number:800 | number:150'],
  ['line', 'indicatori_vmax,  800,  100,  110,  115,  0,  ,  ,  ,  0',
    'keyword:indicatori_vmax | number:800 | number:100 | number:110 | number:115 | number:0 | number:0'],
  ['line', 'cartello_indicatore,  1550,   (GALLERIA  )(MONTEFOSCO)(m.1100    )',
    'keyword:cartello_indicatore | number:1550 | name:(GALLERIA  )(MONTEFOSCO)(m.1100    )'],
  ['line', '[fine]', 'section:[fine]'],
  // Keywords match by containment; most in any case, the general section's
  // zone, background and repetition words in lower case only.
  ['line', 'LUNGHEZZA PERCORSO, 1000', 'keyword:LUNGHEZZA PERCORSO | number:1000'],
  ['line', 'la percorso di lunghezza, 1000', 'keyword:la percorso di lunghezza | number:1000'],
  ['line', 'PROGRESSIVA CHILOMETRICA UNO, 0, 0, 1',
    'unknown:PROGRESSIVA CHILOMETRICA UNO | number:0 | number:0 | number:1'],
  ['line', 'Sfondo uno, 0', 'unknown:Sfondo uno | number:0'],
  ['line', 'CARTELLO INDICATORE, 50, "A, B"', 'keyword:CARTELLO INDICATORE | number:50 | quoted:"A, B"'],
  // A misspelt keyword, and a keyword of the other file.
  ['line', 'pendneza, 100, 0', 'unknown:pendneza | number:100 | number:0'],
  ['line', 'velocita, 100, 60', 'unknown:velocita | number:100 | number:60'],
  // A dash in the keyword field passes the field over: the row is off, and
  // so is a header written with one.
  ['line', '-pendenza, 100, 0', 'off:-pendenza,  | number:100 | number:0'],
  ['line', '- , pendenza, 100, 0', 'off:- ,  | keyword:pendenza | number:100 | number:0'],
  ['line', '-[curve]', 'off:-[curve]'],
  // A header that contains a keyword is that keyword's row in the lists.
  ['line', '[pendenza]', 'keyword:[pendenza]'],
  ['service', 'numero vetture,    7', 'keyword:numero vetture | number:7'],
  ['service', 'percentuale massa frenata,    125', 'keyword:percentuale massa frenata | number:125'],
  ['service', 'orologio,    6               30            30 ',
    'keyword:orologio | number:6 | number:30 | number:30'],
  ['service', 'velocita,     800,   110', 'keyword:velocita | number:800 | number:110'],
  ['service', 'Velocità,     800,   110', 'keyword:Velocità | number:800 | number:110'],
  ['service', 'segnale,   42500,   2, 2, 3,  0, 0,    2,  2,1,0, 210',
    'keyword:segnale | number:42500 | number:2 | number:2 | number:3 | number:0 | number:0 | number:2 | ' +
      'number:2 | number:1 | number:0 | number:210'],
  ['service', 'stazione,   71300, 12,  500,  0, 0, 0,  0,0,0,  5,1,1,   60,   8,23, 0, S. MARTINO VALLE - BORGHETTO',
    'keyword:stazione | number:71300 | number:12 | number:500 | number:0 | number:0 | number:0 | number:0 | ' +
      'number:0 | number:0 | number:5 | number:1 | number:1 | number:60 | number:8 | number:23 | number:0 | ' +
      'name:S. MARTINO VALLE - BORGHETTO'],
  ['service', 'stazione, 200, 4, 800, 1, 0, 0, 4, 1, 0, 2, 1, 1, 1, 6, 31, 0, "BORGO, VECCHIO"',
    'keyword:stazione | number:200 | number:4 | number:800 | number:1 | number:0 | number:0 | number:4 | ' +
      'number:1 | number:0 | number:2 | number:1 | number:1 | number:1 | number:6 | number:31 | number:0 | ' +
      'quoted:"BORGO, VECCHIO"'],
  ['service', '[stazioni]', 'section:[stazioni]'],
  ['service', '[rallentamenti]', 'section:[rallentamenti]'],
  // A value that is not a whole number is not shown as one.
  ['service', 'velocita, 12,5, 100', 'keyword:velocita | number:12 | number:5 | number:100'],
  ['service', 'velocita, 12.5, 100', 'keyword:velocita | name:12.5 | number:100'],
  ['service', 'aderenza, 100 m, 90', 'keyword:aderenza | number:100 | name:m | number:90'],
  ['service', 'pendenza, 0, 0', 'unknown:pendenza | number:0 | number:0'],
  ['service', 'stazzione, 200, 4', 'unknown:stazzione | number:200 | number:4'],
  // A row's values continued on the next line.
  ['service', '   30, 30', 'number:30 | number:30'],
];

test('each field of a row is shown as what the reader takes it for', async () => {
  const g = await load();
  for (const [file, row, expected] of rows) {
    assert.equal(describe(g[file], row), expected, `${file}: ${row}`);
  }
});

// The language VS Code gives a file by the extension's filename patterns
// (only "*" is used in them); undefined for none.
const manifest = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'package.json'), 'utf8'));
function languageOf(fileName) {
  const found = manifest.contributes.languages.filter((l) => (l.filenamePatterns || []).some((p) =>
    new RegExp(`^${p.split('*').map((x) => x.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`)
      .test(fileName)));
  assert.ok(found.length <= 1, `${fileName} has ${found.length} languages`);
  return found.length === 1 ? found[0].id : undefined;
}

test('the two sources get their language and grammar; the crew documents do not', () => {
  const cases = [
    ['Borgo Varnello_Calmea_linea.txt', 'scenario-line'],
    ['Borgo Varnello_Calmea_Reg 27594-.txt', 'scenario-service'],
    ['Prova_R-1-.txt', 'scenario-service'],
    ['Borgo Varnello_Calmea_Reg 27594_scheda_treno.txt', undefined],
    ['Borgo Varnello_Calmea_Reg 27594_rallentamenti.txt', undefined],
    ['Borgo Varnello_Calmea_Reg 27594_note.txt', undefined],
    ['linea.txt', undefined],
    ['notes.txt', undefined],
  ];
  for (const [name, language] of cases) assert.equal(languageOf(name), language, name);

  const grammarOf = Object.fromEntries(manifest.contributes.grammars.map((g) => [g.language, g]));
  for (const { id } of manifest.contributes.languages) {
    const g = grammarOf[id];
    assert.ok(g, `${id} has a grammar`);
    const raw = JSON.parse(fs.readFileSync(path.join(__dirname, '..', g.path), 'utf8'));
    assert.equal(raw.scopeName, g.scopeName, `${id}: ${g.path}`);
    // The files are Windows-1252 with CR LF, whatever the user's defaults.
    assert.deepEqual(manifest.contributes.configurationDefaults[`[${id}]`],
      { 'files.encoding': 'windows1252', 'files.eol': '\r\n' }, id);
    assert.ok(manifest.activationEvents.includes(`onLanguage:${id}`), id);
  }
});

test('every row of the embedded scenario starts with a keyword or a header', async (t) => {
  const tool = process.env.SCENARIO_TOOL;
  if (!tool) {
    t.skip('SCENARIO_TOOL is not set');
    return;
  }
  const g = await load();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scenario-grammar-'));
  try {
    execFileSync(tool, ['export', '--out', dir], { stdio: 'ignore', timeout: 60000 });
    const names = fs.readdirSync(dir);
    const exported = [
      ['line', names.filter((n) => n.endsWith('_linea.txt'))],
      ['service', names.filter((n) => n.endsWith('-.txt'))],
    ];
    for (const [file, found] of exported) {
      assert.equal(found.length, 1, `one ${file} description in ${names.join(', ')}`);
      const rowsOfFile = fs.readFileSync(path.join(dir, found[0]), 'latin1').split(/\r?\n/);
      let keywords = 0;
      for (const row of rowsOfFile) {
        if (row.trim() === '') continue;
        const words = describe(g[file], row).split(' | ');
        assert.match(words[0], /^(keyword|section):/, `${file}: ${row}`);
        if (words[0].startsWith('keyword:')) keywords += 1;
        // Every field that is a number in the file is shown as one.
        const numbers = row.split(',').slice(1).map((f) => f.trim()).filter((f) => /^-?[0-9]+$/.test(f));
        const shown = words.filter((w) => w.startsWith('number:')).map((w) => w.slice(7));
        for (const n of numbers) assert.ok(shown.includes(n), `${file}: ${n} in ${row}`);
      }
      assert.ok(keywords > 10, `${file}: ${keywords} keyword rows`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
