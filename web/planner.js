// SPDX-License-Identifier: MIT
// The planner: the network of the Address field divided into subnets that a person splits,
// joins, notes, colours and shares. The design itself (the library's subnet plan, its reserve
// mode, every network rule and every text of the design) lives in the binding
// (PlanBinding.cpp); this script keeps what a person adds, the notes and colours keyed by
// subnet, and the view: a table that holds only the rows near sight, so that a plan of
// millions of subnets scrolls as one of a few. The design is part of the URL fragment (p: the
// plan, m: the mode, n: the notes), written through the page (page.js), so that a link is the
// whole design and back and forward walk through its changes. Linked into quorlin.js after
// page.js (--pre-js), as a classic script with one global.

// A page that brings a planner of its own (a test's stand-in, say) keeps it.
var quorlinPlanner = window.quorlinPlanner || (function () {
  var MODES = ['', 'aws', 'azure', 'oci'];     // the fragment's m=, by the binding's number
  var MAX_NOTES = 65536;                       // as the binding's kMaxNotes
  var MAX_NOTE = 1000;                         // characters a note box takes
  var MAX_JSON = 32 * 1024 * 1024;             // bytes the binding reads at most
  var BUFFER = 4;                              // rows drawn beyond sight on each side
  // The tallest scroll space given to the rows: browsers lay out no taller box (Chromium's
  // limit is near 33 million pixels, Firefox's near 17), so a taller plan is scrolled in
  // proportion instead.
  var MAX_SPACE = 4000000;
  var PALETTE = [
    ['', 'No colour'], ['#ffadad', 'Red'], ['#ffd6a5', 'Orange'], ['#fdffb6', 'Yellow'],
    ['#caffbf', 'Green'], ['#9bf6ff', 'Cyan'], ['#a0c4ff', 'Blue'], ['#bdb2ff', 'Purple'],
    ['#ffc6ff', 'Pink'],
  ];

  var el = function (id) { return document.getElementById(id); };
  var api = null;
  var base = null;          // the plan's base as text, null while there is no network
  var count = 0;            // the plan's subnets
  var notes = new Map();    // subnet text -> { note, colour }
  var pending = null;       // a fragment's parameters waiting for the network they belong to
  var rowHeight = 44, viewHeight = 0, scrollTop = 0;
  var pool = [];            // the rows in the page, pool[i] showing subnet first + i
  var first = 0, shown = 0;
  var drawLater = 0;        // a frame's draw asked for, or 0

  function setText(node, text) {
    var child = node.firstChild;
    if (child && child === node.lastChild && child.nodeType === Node.TEXT_NODE) {
      if (child.data !== text) child.data = text;
    } else if (node.textContent !== text) {
      node.textContent = text;
    }
  }
  function setAttr(node, name, value) {
    value = String(value);
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }
  function setHidden(node, hidden) {
    if (node.hidden !== hidden) node.hidden = hidden;
  }
  function grouped(digits) {
    return String(digits).replace(/\B(?=(\d{3})+$)/g, ',');
  }

  function binding() {
    if (api) return api;
    var c = function (name, ret, args) { return Module.cwrap('quorlin_plan_' + name, ret, args); };
    api = {
      message: c('message', 'string', []),
      reset: c('reset', 'number', ['string']),
      base: c('base', 'string', []),
      count: c('count', 'number', []),
      rows: c('rows', 'string', ['number', 'number']),
      subnet: c('subnet', 'string', ['number']),
      indexOf: c('index_of', 'number', ['string']),
      span: c('span', 'number', ['string']),
      spanFirst: c('span_first', 'number', []),
      find: c('find', 'number', ['string']),
      split: c('split', 'number', ['string']),
      join: c('join', 'number', ['string']),
      splitAll: c('split_all', 'number', ['string']),
      mode: c('mode', 'number', []),
      setMode: c('set_mode', 'number', ['number']),
      text: c('text', 'string', []),
      fromText: c('from_text', 'number', ['string', 'number', 'string']),
      report: c('report', 'string', ['number', 'number']),
      exportJson: c('export_json', 'string', ['string']),
      exportCsv: c('export_csv', 'string', ['string']),
      importJson: c('import_json', 'string', ['string']),
    };
    return api;
  }

  // --- what a person is told -------------------------------------------------------------

  function refuse(text) {
    setText(el('plan-alert'), text || binding().message() || 'The planner refused.');
  }
  function clearRefusal() { setText(el('plan-alert'), ''); }
  function status(text) { setText(el('plan-status'), text); }

  // --- notes ------------------------------------------------------------------------------

  function noteOf(subnet) { return notes.get(subnet) || { note: '', colour: '' }; }
  function setNote(subnet, note, colour) {
    if (!note && !colour) notes.delete(subnet);
    else notes.set(subnet, { note: note, colour: colour });
  }
  function notesJson() {
    var list = [];
    notes.forEach(function (v, k) { list.push([k, v.note, v.colour]); });
    return JSON.stringify(list);
  }
  // The notes of the subnets inside Network: { first, count, inside: [subnet, ...] }.
  function notesInside(network) {
    var n = binding().span(network), at = api.spanFirst(), inside = [];
    if (n > 0) {
      notes.forEach(function (v, k) {
        var i = api.indexOf(k);
        if (i >= at && i < at + n) inside.push(k);
      });
    }
    return { first: at, count: n, inside: inside };
  }

  // --- the design changes -----------------------------------------------------------------

  // After a change of the design: the view, and a step of the page's history right after it
  // (a history step costs the browser as much as drawing the rows, which come first).
  function changed(focus) {
    clearRefusal();
    count = api.count();
    drawAll();
    if (focus) focusIndex(focus.index, focus.control);
    setTimeout(function () { quorlinPage.remember({ now: true }); }, 0);
  }

  function split(subnet) {
    var at = binding().indexOf(subnet);
    if (at < 0 || !api.split(subnet)) { refuse(); return; }
    var had = notes.get(subnet);
    if (had) {
      notes.delete(subnet);
      setNote(api.subnet(at), had.note, had.colour);
      setNote(api.subnet(at + 1), had.note, had.colour);
    }
    changed({ index: at, control: 'split' });
  }

  function join(network) {
    var within = notesInside(network);
    if (!api.join(network)) { refuse(); return; }
    // A note or a colour stays only when every subnet joined had the same.
    var keep = { note: null, colour: null };
    ['note', 'colour'].forEach(function (what) {
      if (within.inside.length !== within.count) return;
      var values = within.inside.map(function (k) { return notes.get(k)[what]; });
      if (values.every(function (v) { return v === values[0]; })) keep[what] = values[0];
    });
    within.inside.forEach(function (k) { notes.delete(k); });
    setNote(network, keep.note || '', keep.colour || '');
    changed({ index: api.indexOf(network), control: 'join' });
  }

  function splitAll() {
    var length = el('plan-split-to').value;
    var saved = notes.size ? binding().text() : null, mode = binding().mode();
    if (!api.splitAll(length)) { refuse(); return; }
    if (saved !== null) {
      // Each noted subnet that was split hands its note to all its parts.
      var moves = [], copies = notes.size;
      notes.forEach(function (v, k) {
        var n = api.span(k);
        if (n > 1) { moves.push([k, api.spanFirst(), n, v]); copies += n - 1; }
      });
      if (copies > MAX_NOTES) {
        api.fromText(saved, mode, base);
        refuse('Split all would copy notes to ' + grouped(copies) +
          ' subnets; the planner keeps at most 65,536 notes.');
        return;
      }
      moves.forEach(function (m) {
        notes.delete(m[0]);
        for (var i = 0; i < m[2]; i++) setNote(api.subnet(m[1] + i), m[3].note, m[3].colour);
      });
    }
    changed();
  }

  function setMode(value) {
    if (!binding().setMode(Number(value))) {
      refuse();
      el('plan-mode').value = String(api.mode());
      return;
    }
    changed();
  }

  function find() {
    var at = binding().find(el('plan-find').value);
    if (at < 0) { refuse(); return; }
    clearRefusal();
    focusIndex(at, 'row', true);
  }

  function report(subnet) {
    var at = binding().indexOf(subnet);
    if (at < 0) return;
    quorlinPage.showReport(api.report(at, el('binary').checked ? 1 : 0), 'Report of ' + subnet);
  }

  // --- files ------------------------------------------------------------------------------

  function download(text, name, type) {
    var url = URL.createObjectURL(new Blob([text], { type: type }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 0);
  }
  function fileName(extension) {
    return 'plan-' + base.replace(/[./]/g, '-') + '.' + extension;
  }

  function exportJson() {
    var json = binding().exportJson(notesJson());
    if (!json) { refuse(); return; }
    clearRefusal();
    el('plan-json').value = json;
    download(json, fileName('json'), 'application/json');
    status('Exported ' + grouped(count) + (count === 1 ? ' subnet.' : ' subnets.'));
  }

  function exportCsv() {
    var csv = binding().exportCsv(notesJson());
    if (!csv) { refuse(); return; }
    clearRefusal();
    // The byte order mark tells spreadsheets that the text is UTF-8.
    download('\ufeff' + csv, fileName('csv'), 'text/csv');
    status('Exported ' + grouped(count) + (count === 1 ? ' subnet.' : ' subnets.'));
  }

  function importJson() {
    var text = el('plan-json').value;
    if (text.length > MAX_JSON) { refuse('The JSON text is larger than 32 MB.'); return; }
    if (!text.trim()) { refuse('Paste a design in Plan as JSON first, or open a JSON file.'); return; }
    var taken = binding().importJson(text);
    if (!taken) { refuse(); return; }
    notes = new Map();
    JSON.parse(taken).forEach(function (n) { setNote(n[0], n[1], n[2]); });
    base = api.base();
    el('plan-mode').value = String(api.mode());
    status('Imported ' + grouped(api.count()) + (api.count() === 1 ? ' subnet.' : ' subnets.'));
    var field = el('address');
    if (field.value !== base) {
      // The design's network becomes the argument; the page then reports it, and the planner
      // keeps the design, whose base it already is.
      field.value = base;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }
    changed();
  }

  function openFile(input) {
    var file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    if (file.size > MAX_JSON) { refuse('The file is larger than 32 MB.'); return; }
    file.text().then(function (text) {
      el('plan-json').value = text;
      importJson();
    }, function () { refuse('The file could not be read.'); });
  }

  function copyLink() {
    var url = location.href;
    if (!navigator.clipboard) { status('No clipboard here: the link is the address bar\'s.'); return; }
    navigator.clipboard.writeText(url).then(function () { status('Link copied.'); },
      function () { status('Could not copy the link.'); });
  }

  // --- the rows ---------------------------------------------------------------------------

  // The scroll space and the plan's own height, and where row Index would start in the
  // plan's own height.
  function space() { return Math.min(count * rowHeight, MAX_SPACE); }
  function virtualTop(top) {
    var full = count * rowHeight, room = space() - viewHeight;
    if (full <= MAX_SPACE) return top;
    return room <= 0 ? 0 : top / room * (full - viewHeight);
  }
  function scrollFor(virtual) {
    var full = count * rowHeight, room = space() - viewHeight;
    if (full <= MAX_SPACE) return virtual;
    return full - viewHeight <= 0 ? 0 : virtual / (full - viewHeight) * room;
  }

  function makeRow() {
    var row = document.createElement('div');
    row.className = 'plan-row';
    row.setAttribute('role', 'row');
    row.tabIndex = -1;
    var cell = function (name) {
      var c = document.createElement('span');
      c.className = name;
      c.setAttribute('role', 'cell');
      row.append(c);
      return c;
    };
    var r = { row: row };
    var subnetCell = cell('c-subnet');
    r.swatch = document.createElement('span');
    r.swatch.className = 'swatch';
    r.subnet = document.createElement('span');
    r.subnet.className = 'net';
    subnetCell.append(r.swatch, r.subnet);
    r.addr = cell('c-addr');
    r.usable = cell('c-usable');
    r.hosts = cell('c-hosts');
    r.hosts.textContent = '';
    r.note = document.createElement('input');
    r.note.type = 'text';
    r.note.maxLength = MAX_NOTE;
    r.note.spellcheck = false;
    r.note.autocomplete = 'off';
    r.note.dataset.control = 'note';
    r.note.placeholder = 'Note';
    cell('c-note').append(r.note);
    var act = cell('c-act');
    var button = function (text, control) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.dataset.control = control;
      act.append(b);
      return b;
    };
    r.split = button('Split', 'split');
    r.join = button('Join', 'join');
    r.report = button('Report', 'report');
    r.colour = document.createElement('select');
    r.colour.dataset.control = 'colour';
    PALETTE.forEach(function (p) {
      var o = document.createElement('option');
      o.value = p[0];
      o.textContent = p[1];
      r.colour.append(o);
    });
    // A colour of an imported design that the palette lacks.
    r.custom = document.createElement('option');
    r.custom.hidden = true;
    r.colour.append(r.custom);
    act.append(r.colour);

    r.note.addEventListener('input', function () {
      var v = noteOf(r.key);
      setNote(r.key, r.note.value, v.colour);
      quorlinPage.remember();
    });
    // A note left is a step of its own, before whatever comes next (a new network, say).
    r.note.addEventListener('change', function () { quorlinPage.remember({ now: true }); });
    r.colour.addEventListener('change', function () {
      setNote(r.key, noteOf(r.key).note, r.colour.value);
      showColour(r, r.colour.value);
      quorlinPage.remember({ now: true });
    });
    r.split.addEventListener('click', function () { split(r.key); });
    r.join.addEventListener('click', function () { join(r.join.dataset.network); });
    r.report.addEventListener('click', function () { report(r.key); });
    row.addEventListener('keydown', function (e) { rowKey(e, r); });
    return r;
  }

  function showColour(r, colour) {
    if (colour && !PALETTE.some(function (p) { return p[0] === colour; })) {
      r.custom.value = colour;
      setText(r.custom, colour);
      r.custom.hidden = false;
    } else {
      r.custom.hidden = true;
    }
    if (r.colour.value !== colour) r.colour.value = colour;
    setHidden(r.swatch, !colour);
    if (r.swatch.style.backgroundColor !== colour) r.swatch.style.backgroundColor = colour;
  }

  function showRow(r, index, line) {
    var f = line.split('\t');   // subnet, first, last, first usable, last usable, hosts, split, join
    var subnet = f[0];
    r.index = index;
    r.key = subnet;
    setAttr(r.row, 'aria-rowindex', index + 2);
    setAttr(r.row, 'aria-label', subnet);
    setText(r.subnet, subnet);
    setText(r.addr, f[1] === f[2] ? f[1] : f[1] + ' – ' + f[2]);
    setText(r.usable, !f[3] ? 'none' : f[3] === f[4] ? f[3] : f[3] + ' – ' + f[4]);
    setText(r.hosts, grouped(f[5]));
    var v = noteOf(subnet);
    if (r.note.value !== v.note) r.note.value = v.note;
    setAttr(r.note, 'aria-label', 'Note ' + subnet);
    setAttr(r.colour, 'aria-label', 'Colour ' + subnet);
    showColour(r, v.colour);
    setAttr(r.split, 'aria-label', 'Split ' + subnet);
    setHidden(r.split, f[6] !== '1');
    setAttr(r.report, 'aria-label', 'Report ' + subnet);
    setHidden(r.join, !f[7]);
    if (f[7]) {
      setAttr(r.join, 'aria-label', 'Join ' + f[7]);
      r.join.dataset.network = f[7];
    }
  }

  // What has the focus in the rows: its subnet's index and which control, or null.
  function focusedControl() {
    var active = document.activeElement;
    if (!active || !el('plan-rows').contains(active)) return null;
    for (var i = 0; i < shown; i++) {
      if (pool[i].row.contains(active)) {
        return { index: pool[i].index, control: active === pool[i].row ? 'row' : active.dataset.control };
      }
    }
    return null;
  }

  function controlOf(r, control) {
    var c = control === 'row' ? r.row : r[control];
    return c && !c.hidden ? c : r.row;
  }

  // Puts the rows in sight (and BUFFER more on each side) in the page.
  function drawRows() {
    if (!base) return;
    var focused = focusedControl();
    var spacer = el('plan-spacer'), rows = el('plan-rows');
    var height = space() + 'px';
    if (spacer.style.height !== height) spacer.style.height = height;
    var virtual = virtualTop(scrollTop);
    var top = Math.floor(virtual / rowHeight);
    first = Math.max(0, Math.min(top - BUFFER, count - 1));
    var n = Math.max(0, Math.min(count - first, Math.ceil(viewHeight / rowHeight) + 2 * BUFFER + 1));
    var lines = n > 0 ? binding().rows(first, n).split('\n') : [];
    while (pool.length < n) {
      var made = makeRow();
      rows.append(made.row);
      pool.push(made);
    }
    var offset = scrollTop - (virtual - first * rowHeight);
    var transform = 'translateY(' + offset + 'px)';
    if (rows.style.transform !== transform) rows.style.transform = transform;
    shown = n;
    for (var i = 0; i < pool.length; i++) {
      setHidden(pool[i].row, i >= n);
      if (i < n) showRow(pool[i], first + i, lines[i]);
    }
    // The focus stays with its subnet while the rows move under it.
    if (focused) {
      var at = focused.index - first;
      if (at >= 0 && at < n) {
        var target = controlOf(pool[at], focused.control);
        if (document.activeElement !== target) target.focus({ preventScroll: true });
      } else {
        el('plan-scroll').focus({ preventScroll: true });
      }
    }
  }

  function drawAll() {
    var table = el('plan');
    setAttr(table, 'aria-rowcount', count + 1);
    setText(el('plan-count'), (count === 1 ? '1 subnet' : grouped(count) + ' subnets') +
      ' in ' + base + (api.mode() ? ', ' + el('plan-mode').options[api.mode()].text +
      ' reserving its addresses.' : '.'));
    if (el('plan-mode').value !== String(api.mode())) el('plan-mode').value = String(api.mode());
    var scroller = el('plan-scroll');
    var maxTop = Math.max(0, space() - viewHeight);
    if (scrollTop > maxTop) scroller.scrollTop = scrollTop = maxTop;
    drawRows();
    window.quorlinPlannerDrawn = performance.now();
  }

  // Scrolls subnet Index into the plan's sight and moves the focus to its row's Control; with
  // Reveal, scrolls the window to the row as well.
  function focusIndex(index, control, reveal) {
    if (!(index >= 0 && index < count)) return;
    var scroller = el('plan-scroll');
    var virtual = virtualTop(scrollTop);
    var rowTop = index * rowHeight;
    if (rowTop < virtual || rowTop + rowHeight > virtual + viewHeight) {
      var wanted = Math.max(0, rowTop - Math.max(0, (viewHeight - rowHeight) / 2));
      scroller.scrollTop = scrollTop = Math.min(scrollFor(wanted), Math.max(0, space() - viewHeight));
      scrollTop = scroller.scrollTop;
      drawRows();
    }
    var at = index - first;
    if (at >= 0 && at < shown) {
      var target = controlOf(pool[at], control || 'row');
      target.focus({ preventScroll: true });
      // A row found is brought into the window too; a row just changed is where it was.
      if (reveal) target.closest('.plan-row').scrollIntoView({ block: 'nearest' });
    }
  }

  // Up and down move to the same control of the next row, Page Up and Page Down by a view.
  function rowKey(e, r) {
    var steps = { ArrowDown: 1, ArrowUp: -1 }[e.key];
    var page = Math.max(1, Math.floor(viewHeight / rowHeight) - 1);
    if (e.key === 'PageDown') steps = page;
    if (e.key === 'PageUp') steps = -page;
    if (!steps || e.altKey || e.ctrlKey || e.metaKey || e.target.tagName === 'SELECT') return;
    e.preventDefault();
    var control = e.target === r.row ? 'row' : e.target.dataset.control;
    focusIndex(Math.max(0, Math.min(count - 1, r.index + steps)), control, true);
  }

  // --- the page's calls -------------------------------------------------------------------

  function applyPending() {
    var params = pending;
    pending = null;
    if (!params || !base) return;
    var m = MODES.indexOf(params.get('m') || '');
    if (m < 0) m = 0;
    var p = params.get('p');
    clearRefusal();
    if (p) {
      if (!binding().fromText(p, m, base)) {
        refuse('The link\'s plan was not taken: ' + api.message());
        api.reset(base);
      }
    } else {
      binding().reset(base);
      if (!api.setMode(m)) refuse('The link\'s mode was not taken: ' + api.message());
    }
    notes = new Map();
    count = api.count();
    params.getAll('n').slice(0, MAX_NOTES).forEach(function (entry) {
      var parts = /^(\d{1,10})_([0-9a-f]{6})?_([\s\S]*)$/.exec(entry);
      if (!parts) return;
      var subnet = api.subnet(Number(parts[1]));
      if (subnet) setNote(subnet, parts[3].slice(0, MAX_NOTE), parts[2] ? '#' + parts[2] : '');
    });
    drawAll();
  }

  // The fragment's keys of the design: "p=...&m=...&n=...", or "" for a plan untouched.
  function fragment() {
    if (!base || !api) return '';
    var q = new URLSearchParams();
    if (count > 1) q.set('p', api.text());
    if (api.mode()) q.set('m', MODES[api.mode()]);
    notes.forEach(function (v, k) {
      var at = api.indexOf(k);
      if (at >= 0) q.append('n', at + '_' + (v.colour ? v.colour.slice(1) : '') + '_' + v.note);
    });
    return q.toString();
  }

  function fromFragment(params) {
    pending = params;
    if (base) applyPending();
    // A page that tells of its network later finds the parameters waiting.
    else setTimeout(applyPending, 0);
  }

  function networkChanged(facts) {
    var section = el('planner');
    if (!facts) {
      base = null;
      setHidden(section, true);
      return;
    }
    wire();
    var wanted = facts.network + '/' + facts.prefix;
    setHidden(section, false);
    if (wanted !== base) {
      base = wanted;
      if (!binding().reset(base)) {
        base = null;
        setHidden(section, true);
        return;
      }
      notes = new Map();
      count = api.count();
      clearRefusal();
      status('');
      scrollTop = 0;
      el('plan-scroll').scrollTop = 0;
      // Typing changes the network at every key: the new plan's row is drawn once a frame, so
      // that an update lays out the report, not the plan too.
      if (!pending && !drawLater) {
        drawLater = requestAnimationFrame(function () {
          drawLater = 0;
          if (base) drawAll();
        });
      }
    }
    if (pending) applyPending();
  }

  // --- set-up, at the first network -------------------------------------------------------

  var wired = false;
  function wire() {
    if (wired) return;
    wired = true;
    var scroller = el('plan-scroll');
    scroller.addEventListener('scroll', function () {
      scrollTop = scroller.scrollTop;
      drawRows();
    }, { passive: true });
    var measure = function () {
      var h = parseFloat(getComputedStyle(scroller).getPropertyValue('--plan-row')) || 44;
      var view = scroller.clientHeight;
      if (h === rowHeight && view === viewHeight) return;
      var index = Math.floor(virtualTop(scrollTop) / rowHeight);
      rowHeight = h;
      viewHeight = view;
      if (base) {
        scroller.scrollTop = scrollTop = Math.min(scrollFor(index * rowHeight),
          Math.max(0, space() - viewHeight));
        drawRows();
      }
    };
    if (window.ResizeObserver) new ResizeObserver(measure).observe(scroller);
    el('planner').hidden = false;
    measure();
    el('plan-split-all').addEventListener('click', splitAll);
    el('plan-split-to').addEventListener('keydown', function (e) {
      if (e.key === 'Enter') { e.preventDefault(); splitAll(); }
    });
    el('plan-find').addEventListener('keydown', function (e) {
      if (e.key === 'Enter') { e.preventDefault(); find(); }
    });
    el('plan-mode').addEventListener('change', function (e) { setMode(e.target.value); });
    el('plan-copy-link').addEventListener('click', copyLink);
    el('plan-export-json').addEventListener('click', exportJson);
    el('plan-import-json').addEventListener('click', importJson);
    el('plan-export-csv').addEventListener('click', exportCsv);
    el('plan-file').addEventListener('change', function (e) { openFile(e.target); });
    el('address').addEventListener('input', function () { status(''); });
  }

  return { fragment: fragment, fromFragment: fromFragment, networkChanged: networkChanged };
})();
