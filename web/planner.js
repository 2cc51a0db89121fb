// SPDX-License-Identifier: MIT
// The planner: a view of the binding's design (PlanBinding.h), one or more base networks
// divided into subnets that a person splits, joins, notes, colours and shares. The design and
// every rule of it live in the library; this script sends a person's intents to the binding
// (split, join, split all, note, colour, mode, add or remove a base, import, export, find) and
// draws the rows it returns, only those near sight (quorlinVirtual), so that a plan of millions
// of subnets scrolls as one of a few. The design is the URL fragment's d= (the design's own
// text), written through the page (page.js), so that a link is the whole design and back and
// forward walk through its changes. Linked into quorlin.js after page.js (--pre-js), as a
// classic script with one global.

// A page that brings a planner of its own (a test's stand-in, say) keeps it.
var quorlinPlanner = window.quorlinPlanner || (function () {
  var BUFFER = 4;                   // rows drawn beyond sight on each side
  var PREVIEW = 65536;              // characters of an export the text box shows at most
  var PALETTE = [
    ['', 'No colour'], ['#ffadad', 'Red'], ['#ffd6a5', 'Orange'], ['#fdffb6', 'Yellow'],
    ['#caffbf', 'Green'], ['#9bf6ff', 'Cyan'], ['#a0c4ff', 'Blue'], ['#bdb2ff', 'Purple'],
    ['#ffc6ff', 'Pink'],
  ];

  var el = function (id) { return document.getElementById(id); };
  var api = null;
  var shown = false;        // whether the planner has a design to show
  var count = 0;            // the design's subnets
  var mode = 0;             // the design's mode
  var modes = [];           // [{ value, name, key }] as the binding gives them
  var bases = [];           // the bases' texts
  var baseArguments = [];   // what the program takes for each (a /0 in its mask form)
  var network = '';         // the page's network, "10.0.0.0/16"
  var pending = null;       // a fragment's parameters waiting for the page's network
  var rowHeight = 44, viewHeight = 0, scrollTop = 0;
  var pool = [];            // the row elements
  var shownAt = new Map();  // row index -> the element of the pool that shows it
  var view = null;          // the view last drawn (quorlinVirtual)
  var drawLater = 0;        // a frame's draw asked for, or 0
  var joining = null;       // the rows a Join under the pointer or the focus takes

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
  function subnets(n) { return grouped(n) + (n === 1 ? ' subnet' : ' subnets'); }

  // --- the binding ------------------------------------------------------------------------

  // The wrapper of the binding's functions, made from the table the module hands out: each
  // takes numbers and at most one text, which crosses through the module's memory.
  function binding() {
    if (api) return api;
    var encoder = new TextEncoder(), decoder = new TextDecoder();
    var result = Module._quorlin_plan_result();
    var input = { at: 0, size: 0 };
    var heap = function () { return Module.HEAPU8; };
    // The result text's bytes and its text.
    var bytes = function () {
      var words = Module.HEAPU32, data = words[result >> 2], size = words[(result >> 2) + 1];
      return heap().subarray(data, data + size);
    };
    var call = function (name, kinds) {
      var symbol = '_quorlin_plan_' + name;
      return function () {
        var args = [];
        for (var i = 0; i < kinds.length; i++) {
          var a = arguments[i];
          if (kinds[i] === 'n') {
            args.push(Number(a));
            continue;
          }
          var text = encoder.encode(String(a == null ? '' : a));
          if (text.length > input.size) {
            var at = Module._quorlin_plan_input(text.length);
            if (!(at > 0)) return -1;
            // The binding's buffer holds at least 64 KiB, so that small texts need no call.
            input = { at: at, size: Math.max(text.length, 65536) };
          }
          heap().set(text, input.at);
          args.push(text.length);
        }
        return Module[symbol].apply(null, args);
      };
    };
    api = {
      out: function () { return decoder.decode(bytes()); },
      outBytes: function () { return bytes().slice(); },
      outStart: function (n) {
        var b = bytes();
        return decoder.decode(b.subarray(0, Math.min(n, b.length)));
      },
    };
    Module._quorlin_plan_functions();
    api.out().split('\n').forEach(function (line) {
      if (!line) return;
      var f = line.split('\t');
      var name = f[0].replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); });
      api[name] = call(f[0], f[1] || '');
    });
    return api;
  }

  // --- what a person is told -------------------------------------------------------------

  // The same refusal twice is said twice: the alert's text is a new node each time.
  function refuse(text) {
    var alert = el('plan-alert');
    alert.replaceChildren(document.createTextNode(text || api.out() || 'The planner refused.'));
  }
  function clearRefusal() { setText(el('plan-alert'), ''); }
  function status(text) { setText(el('plan-status'), text); }

  // --- the design changes -----------------------------------------------------------------

  // After a change of the design: the view, and a step of the page's history once the frame
  // that shows it is drawn (a history step costs the browser as much as drawing the rows).
  function changed(n) {
    clearRefusal();
    count = n;
    drawAll();
    requestAnimationFrame(function () {
      setTimeout(function () { quorlinPage.remember({ now: true }); }, 0);
    });
  }

  function split(r) {
    if (r.noSplit) { refuse(r.noSplit); return; }
    var n = binding().split(r.index);
    if (n < 0) { refuse(); return; }
    changed(n);
  }

  function join(r) {
    var n = binding().join(r.index);
    if (n < 0) { refuse(); return; }
    var told = api.out();
    changed(n);
    if (told) status(told);
    // The focus goes to the subnet the join made, whose row holds the joined ones' first.
    var focused = focusedRow();
    if (focused === r) {
      var made = findRow(r.joinTarget);
      if (made) controlOf(made, 'row').focus({ preventScroll: true });
    }
  }

  function splitAll() {
    var n = binding().splitAll(el('plan-split-to').value);
    if (n < 0) { refuse(); return; }
    var told = api.out();
    changed(n);
    status(told || 'Split into ' + subnets(n) + '.');
  }

  function setMode(value) {
    var n = binding().setMode(Number(value));
    if (n < 0) {
      refuse();
      el('plan-mode').value = String(mode);
      return;
    }
    mode = Number(value);
    changed(n);
  }

  // The select offers only the modes the design allows now, so that the arrow keys reach one.
  function offerModes() {
    binding().modes();
    var allowed = api.out().split('\n');
    var options = el('plan-mode').options;
    for (var i = 0; i < options.length; i++) {
      var f = (allowed[i] || '').split('\t');
      var off = f[3] !== '1';
      if (options[i].disabled !== off) options[i].disabled = off;
    }
  }

  function find() {
    var at = binding().find(el('plan-find').value);
    if (at < 0) { refuse(); return; }
    clearRefusal();
    focusIndex(at, 'row', true);
  }

  function report(r) {
    if (binding().report(r.index) < 0) { refuse(); return; }
    var lines = api.out().split('\n');
    quorlinPage.showSubnet(lines[0], 'Report of ' + r.key + (lines[1] ? '. ' + lines[1] : ''));
  }

  function addBase() {
    var field = el('plan-base');
    var n = binding().addBase(field.value);
    if (n < 0) { refuse(); return; }
    field.value = '';
    var before = bases;
    readBases();
    changed(n);
    status('Added ' + bases.filter(function (b) { return before.indexOf(b) < 0; }).join(', ') +
      '.');
  }

  function removeBase(base) {
    var n = binding().removeBase(base);
    if (n < 0) { refuse(); return; }
    readBases();
    changed(n);
    status('Removed ' + base + '.');
  }

  // The bases from the binding, and a Remove button for each while there are two or more.
  function readBases() {
    binding().bases();
    var lines = api.out().split('\n').filter(Boolean);
    bases = lines.map(function (line) { return line.split('\t')[0]; });
    baseArguments = lines.map(function (line) { return line.split('\t')[1]; });
    var list = el('plan-bases');
    list.replaceChildren();
    if (bases.length < 2) { setHidden(list, true); return; }
    bases.forEach(function (base) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = 'Remove base ' + base;
      b.addEventListener('click', function () { removeBase(base); });
      list.append(b);
    });
    setHidden(list, false);
  }

  // --- files ------------------------------------------------------------------------------

  function download(data, name, type) {
    var url = URL.createObjectURL(new Blob(data, { type: type }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 0);
  }
  function fileName(extension) {
    return 'plan-' + bases[0].replace(/[./]/g, '-') + '.' + extension;
  }
  function megabytes(n) { return (n / 1048576).toFixed(1) + ' MB'; }

  // The export goes to a file straight from the module's bytes; the text box shows it whole
  // when it is small, else its start.
  function exportJson() {
    var size = binding().exportJson();
    if (size < 0) { refuse(); return; }
    clearRefusal();
    var box = el('plan-json');
    if (size <= PREVIEW) {
      box.value = api.out();
      box.dataset.preview = '';
    } else {
      box.value = api.outStart(PREVIEW) + '\n…';
      box.dataset.preview = '1';
    }
    download([api.outBytes()], fileName('json'), 'application/json');
    status('Exported ' + subnets(count) + (size > PREVIEW ? ' (' + megabytes(size) +
      '; the text box shows its start, the file holds it all).' : '.'));
  }

  function exportCsv() {
    if (binding().exportCsv() < 0) { refuse(); return; }
    clearRefusal();
    // The byte order mark tells spreadsheets that the text is UTF-8.
    download(['\ufeff', api.outBytes()], fileName('csv'), 'text/csv');
    status('Exported ' + subnets(count) + '.');
  }

  function importJson(text) {
    var box = el('plan-json');
    if (text === undefined) {
      if (box.dataset.preview === '1') {
        refuse('The text box shows only the start of the last export: open its file to ' +
          'import it.');
        return;
      }
      text = box.value;
    }
    if (!text.trim()) { refuse('Paste a design in Plan as JSON first, or open a JSON file.'); return; }
    var n = binding().importJson(text);
    if (n < 0) { refuse(); return; }
    mode = api.mode();
    readBases();
    scrollTop = 0;
    el('plan-scroll').scrollTop = 0;
    // The design's first base becomes the argument, so that the report is of it; the design
    // is kept, as the page's network is one of its bases.
    quorlinPage.setArgument(baseArguments[0]);
    changed(n);
    status('Imported ' + subnets(n) + '.');
  }

  function openFile(input) {
    var file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    file.text().then(function (text) {
      el('plan-json').dataset.preview = '';
      el('plan-json').value = text.length <= PREVIEW ? text : text.slice(0, PREVIEW) + '\n…';
      if (text.length > PREVIEW) el('plan-json').dataset.preview = '1';
      importJson(text);
    }, function () { refuse('The file could not be read.'); });
  }

  function copyLink() {
    var url = location.href;
    if (!navigator.clipboard) { status('No clipboard here: the link is the address bar\'s.'); return; }
    navigator.clipboard.writeText(url).then(function () { status('Link copied.'); },
      function () { status('Could not copy the link.'); });
  }

  // --- the rows ---------------------------------------------------------------------------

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
    var r = { row: row, index: -1 };
    var subnetCell = cell('c-subnet');
    r.swatch = document.createElement('span');
    r.swatch.className = 'swatch';
    r.subnet = document.createElement('span');
    r.subnet.className = 'net';
    subnetCell.append(r.swatch, r.subnet);
    r.addr = cell('c-addr');
    r.usable = cell('c-usable');
    r.hosts = cell('c-hosts');
    // A note may hold line breaks: a box of one line that keeps them.
    r.note = document.createElement('textarea');
    r.note.rows = 1;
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
      if (binding().setNote(r.index, r.note.value) < 0) { refuse(); return; }
      r.noteText = r.note.value;
      quorlinPage.remember();
      refreshAllocation();  // a note allocates its subnet, none frees it
    });
    // A note left is a step of its own, before whatever comes next (a new network, say).
    r.note.addEventListener('change', function () { quorlinPage.remember({ now: true }); });
    r.colour.addEventListener('change', function () {
      if (binding().setColour(r.index, r.colour.value) < 0) {
        refuse();
        showColour(r, r.colourText);
        return;
      }
      r.colourText = r.colour.value;
      showColour(r, r.colour.value);
      quorlinPage.remember({ now: true });
    });
    r.split.addEventListener('click', function () { split(r); });
    r.join.addEventListener('click', function () { join(r); });
    r.report.addEventListener('click', function () { report(r); });
    // What a Join takes is shown while its button is under the pointer or has the focus.
    var showJoin = function () { previewJoin(r); };
    var hideJoin = function () { previewJoin(null); };
    r.join.addEventListener('pointerenter', showJoin);
    r.join.addEventListener('focus', showJoin);
    r.join.addEventListener('pointerleave', hideJoin);
    r.join.addEventListener('blur', hideJoin);
    row.addEventListener('keydown', function (e) { rowKey(e, r); });
    return r;
  }

  // Marks the rows the Join of R would merge, and says what it does; null clears.
  function previewJoin(r) {
    var hint = el('plan-hint');
    joining = null;
    if (r && binding().joinSpan(r.index) > 0) {
      var f = api.out().split('\t');
      joining = { first: Number(f[0]), count: Number(f[1]) };
      setText(hint, 'Join ' + f[2] + ' merges the ' + subnets(joining.count) +
        ' marked' + (f[3] === '1' ? '; their notes or colours differ, so it has none (Back ' +
        'brings them back).' : '.'));
    } else {
      setText(hint, '');
    }
    markJoining();
  }
  function markJoining() {
    for (var i = 0; i < pool.length; i++) {
      var r = pool[i];
      var on = !!joining && r.index >= joining.first && r.index < joining.first + joining.count;
      if (r.row.classList.contains('joining') !== on) r.row.classList.toggle('joining', on);
    }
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

  function unescaped(text) {
    return text.replace(/\\([\\trn])/g, function (m, c) {
      return c === 't' ? '\t' : c === 'r' ? '\r' : c === 'n' ? '\n' : '\\';
    });
  }

  function showRow(r, index, line) {
    // subnet, first, last, first usable, last usable, hosts, split, join, colour, note
    var f = line.split('\t');
    var subnet = f[0];
    r.index = index;
    r.key = subnet;
    setAttr(r.row, 'aria-rowindex', index + 2);
    setAttr(r.row, 'aria-label', subnet);
    setText(r.subnet, subnet);
    setText(r.addr, f[1] === f[2] ? f[1] : f[1] + ' – ' + f[2]);
    setText(r.usable, !f[3] ? 'none' : f[3] === f[4] ? f[3] : f[3] + ' – ' + f[4]);
    setText(r.hosts, grouped(f[5]));
    r.noteText = unescaped(f.slice(9).join('\t'));
    // The note being typed in stays as typed.
    if (r.note.value !== r.noteText && document.activeElement !== r.note) r.note.value = r.noteText;
    setAttr(r.note, 'aria-label', 'Note ' + subnet);
    setAttr(r.colour, 'aria-label', 'Colour ' + subnet);
    r.colourText = f[8];
    showColour(r, f[8]);
    setAttr(r.split, 'aria-label', 'Split ' + subnet);
    // A subnet that may not be split says why, on its button.
    r.noSplit = f[6] === '1' ? '' : f[6];
    setAttr(r.split, 'aria-disabled', r.noSplit ? 'true' : 'false');
    setAttr(r.split, 'title', r.noSplit);
    setAttr(r.report, 'aria-label', 'Report ' + subnet);
    r.joinTarget = f[7];
    setHidden(r.join, !f[7]);
    if (f[7]) setAttr(r.join, 'aria-label', 'Join ' + f[7]);
  }

  function focusedRow() {
    var active = document.activeElement;
    if (!active || !el('plan-rows').contains(active)) return null;
    for (var i = 0; i < pool.length; i++) {
      if (!pool[i].row.hidden && pool[i].row.contains(active)) return pool[i];
    }
    return null;
  }
  function findRow(subnet) {
    for (var i = 0; i < pool.length; i++) {
      if (!pool[i].row.hidden && pool[i].key === subnet) return pool[i];
    }
    return null;
  }
  function rowAt(index) { return shownAt.get(index) || null; }

  function controlOf(r, control) {
    var c = control === 'row' ? r.row : r[control];
    return c && !c.hidden ? c : r.row;
  }

  // Puts the rows in sight (and BUFFER more on each side) in the page; each row keeps its
  // element while it stays there.
  function drawRows() {
    if (!shown) return;
    view = quorlinVirtual.view(count, rowHeight, viewHeight, scrollTop, BUFFER);
    var spacer = el('plan-spacer'), rows = el('plan-rows');
    var height = view.space + 'px';
    if (spacer.style.height !== height) spacer.style.height = height;
    var n = view.shown;
    var lines = n > 0 && binding().rows(view.first, n) > 0 ? api.out().split('\n') : [];
    while (pool.length < view.poolSize) {
      var made = makeRow();
      rows.append(made.row);
      pool.push(made);
    }
    // Each subnet keeps the element that showed it, so that a change redraws only the rows
    // that changed, and a row moved by a split or a scroll only moves; then each row left
    // takes the element that showed its index (where the focus stays after a split), then any.
    var byKey = new Map(), byIndex = new Map(), taken = new Set(), mine = new Array(n);
    for (var k = 0; k < pool.length; k++) {
      if (pool[k].index < 0) continue;
      byKey.set(pool[k].key, pool[k]);
      byIndex.set(pool[k].index, pool[k]);
    }
    for (var i = 0; i < n; i++) {
      var line = lines[i] || '';
      var same = byKey.get(line.slice(0, line.indexOf('\t')));
      if (same && !taken.has(same)) { mine[i] = same; taken.add(same); }
    }
    for (i = 0; i < n; i++) {
      if (mine[i]) continue;
      var before = byIndex.get(view.first + i);
      if (before && !taken.has(before)) { mine[i] = before; taken.add(before); }
    }
    var free = pool.filter(function (r) { return !taken.has(r); }), fresh = new Set();
    shownAt = new Map();
    for (i = 0; i < n; i++) {
      var index = view.first + i, r = mine[i];
      if (!r) { r = free.shift(); fresh.add(r); }
      shownAt.set(index, r);
      setHidden(r.row, false);
      // A row's line names all it shows: the same line at the same index changes nothing.
      if (lines[i] !== undefined && (lines[i] !== r.line || r.index !== index)) {
        showRow(r, index, lines[i]);
        r.line = lines[i];
      }
    }
    // The rows lie in the page in address order, one under the other: the rows kept are in
    // that order already, and each row newly shown goes before the one after it.
    for (i = n - 1; i >= 0; i--) {
      var mineNow = shownAt.get(view.first + i), after = shownAt.get(view.first + i + 1);
      if (fresh.has(mineNow) && mineNow.row.nextSibling !== (after ? after.row : null)) {
        rows.insertBefore(mineNow.row, after ? after.row : null);
      }
    }
    var transform = 'translateY(' + view.rowTop(view.first) + 'px)';
    if (rows.style.transform !== transform) rows.style.transform = transform;
    var used = new Set();
    shownAt.forEach(function (r) { used.add(r); });
    var focusLost = false;
    for (var j = 0; j < pool.length; j++) {
      if (used.has(pool[j])) continue;
      if (pool[j].row.contains(document.activeElement)) focusLost = true;
      setHidden(pool[j].row, true);
      pool[j].index = -1;
      pool[j].line = null;
    }
    // The focus scrolled out of the page stays in the plan.
    if (focusLost) el('plan-scroll').focus({ preventScroll: true });
    if (joining) markJoining();
    if (conflictsOf.size) markConflicts();
  }

  function drawAll() {
    var table = el('plan');
    setAttr(table, 'aria-rowcount', count + 1);
    var name = modes[mode] ? modes[mode].name : '';
    setText(el('plan-count'), subnets(count) + ' in ' + bases.join(', ') +
      (mode ? ', ' + name + ' reserving its addresses.' : '.'));
    if (el('plan-mode').value !== String(mode)) el('plan-mode').value = String(mode);
    var maxTop = Math.max(0, Math.min(count * rowHeight, 4000000) - viewHeight);
    if (scrollTop > maxTop) el('plan-scroll').scrollTop = scrollTop = maxTop;
    drawRows();
    refreshAllocation();
    performance.mark('quorlin-plan-drawn');
  }

  // Scrolls subnet Index into the plan's sight and moves the focus to its row's Control; with
  // Reveal, scrolls the window to the row as well.
  function focusIndex(index, control, reveal) {
    if (!(index >= 0 && index < count) || !view) return;
    if (!view.inSight(index)) {
      var scroller = el('plan-scroll');
      scroller.scrollTop = view.scrollTo(index);
      scrollTop = scroller.scrollTop;
      drawRows();
    }
    var r = rowAt(index);
    if (!r) return;
    var target = controlOf(r, control || 'row');
    if (document.activeElement !== target) target.focus({ preventScroll: true });
    if (reveal) r.row.scrollIntoView({ block: 'nearest' });
  }

  // Up and down move to the same control of the next row, Page Up and Page Down by a view.
  function rowKey(e, r) {
    var steps = { ArrowDown: 1, ArrowUp: -1 }[e.key];
    var page = Math.max(1, Math.floor(viewHeight / rowHeight) - 1);
    if (e.key === 'PageDown') steps = page;
    if (e.key === 'PageUp') steps = -page;
    var inNote = e.target.tagName === 'TEXTAREA' && /\n/.test(e.target.value);
    if (!steps || e.altKey || e.ctrlKey || e.metaKey || e.target.tagName === 'SELECT' || inNote) {
      return;
    }
    e.preventDefault();
    var control = e.target === r.row ? 'row' : e.target.dataset.control;
    focusIndex(Math.max(0, Math.min(count - 1, r.index + steps)), control, true);
  }

  // --- allocation by need -----------------------------------------------------------------
  // "Subnets to allocate", "Free space" and "Existing networks": the binding reads the texts and
  // the design decides; this block passes the texts and draws the answers. After every change
  // of the design (drawAll) the free space is read again, and the conflicts, once checked.

  var conflictsOf = new Map();  // subnet -> the sentences of the existing networks it overlaps
  var existingChecked = null;   // the existing networks last checked, or null

  function listItems(list, lines) {
    var items = lines.map(function (line) {
      var li = document.createElement('li');
      li.textContent = line;
      return li;
    });
    list.replaceChildren.apply(list, items);
  }

  function showFree() {
    var n = binding().freeSpace();
    if (n < 0) return;
    var lines = api.out().split('\n').filter(Boolean);
    listItems(el('plan-free'), lines);
    setText(el('plan-free-more'), n === 0 ? 'No free space: every subnet is allocated.' :
      n > lines.length ? 'The first ' + grouped(lines.length) + ' of ' + grouped(n) +
      ' free networks.' : '');
  }

  // The conflicts of the networks last checked with the design as it is now.
  function showConflicts() {
    if (existingChecked === null) return;
    var n = binding().conflicts(existingChecked);
    conflictsOf = new Map();
    if (n < 0) {
      existingChecked = null;
      listItems(el('plan-conflicts'), []);
      setText(el('plan-conflicts-said'), '');
      markConflicts();
      return;
    }
    var lines = api.out().split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      var said = unescaped(f.slice(2).join('\t'));
      if (!conflictsOf.has(f[0])) conflictsOf.set(f[0], []);
      conflictsOf.get(f[0]).push(said);
      return said;
    });
    listItems(el('plan-conflicts'), lines);
    setText(el('plan-conflicts-said'), n === 0 ? 'No conflicts: no allocated subnet overlaps them.'
      : n === 1 ? '1 conflict.' : grouped(n) + ' conflicts' +
      (n > lines.length ? ', the first ' + grouped(lines.length) + ' listed.' : '.'));
    markConflicts();
  }

  // Marks the rows shown whose subnets overlap an existing network, and says so in their
  // description.
  function markConflicts() {
    for (var i = 0; i < pool.length; i++) {
      var r = pool[i];
      var said = r.index >= 0 ? conflictsOf.get(r.key) : undefined;
      if (r.row.classList.contains('conflict') !== !!said) r.row.classList.toggle('conflict', !!said);
      if (!said) {
        if (r.conflict) r.row.removeAttribute('aria-describedby');
        continue;
      }
      if (!r.conflict) {
        r.conflict = document.createElement('span');
        r.conflict.id = 'plan-row-conflict-' + i;
        r.conflict.hidden = true;
        r.row.append(r.conflict);
      }
      setText(r.conflict, 'Conflict: ' + said.join('; ') + '.');
      setAttr(r.row, 'aria-describedby', r.conflict.id);
    }
  }

  function refreshAllocation() {
    if (!shown) return;
    showFree();
    showConflicts();
  }

  function allocate() {
    var n = binding().allocate(el('plan-requests').value);
    if (n < 0) { refuse(); return; }
    var made = api.out().split('\n').filter(Boolean).length;
    changed(n);
    status('Allocated ' + subnets(made) + '.');
  }

  function checkConflicts() {
    existingChecked = el('plan-existing').value;
    if (binding().conflicts(existingChecked) < 0) {
      refuse();
      existingChecked = null;
      return;
    }
    clearRefusal();
    showConflicts();
  }

  function reserve() {
    var text = el('plan-existing').value;
    var n = binding().reserve(text);
    if (n < 0) { refuse(); return; }
    existingChecked = text;
    changed(n);
    status('Reserved the free part of the existing networks.');
  }

  function wireAllocation() {
    el('plan-allocate').addEventListener('click', allocate);
    el('plan-check-conflicts').addEventListener('click', checkConflicts);
    el('plan-reserve').addEventListener('click', reserve);
  }

  // --- the page's calls -------------------------------------------------------------------

  // Shows the design the binding holds now, from its top.
  function showDesign(n) {
    count = n;
    mode = api.mode();
    readBases();
    scrollTop = 0;
    el('plan-scroll').scrollTop = 0;
    drawAll();
  }

  function applyPending() {
    var params = pending;
    pending = null;
    if (!params || !shown) return;
    clearRefusal();
    var d = params.get('d');
    if (d !== null) {
      var n = binding().fromText(d);
      if (n < 0) refuse('The link\'s design was not taken: ' + api.out());
      else showDesign(n);
      return;
    }
    if (params.has('p') || params.has('m') || params.has('n')) {
      // A link of the planner before designs: translated by the binding.
      var m = binding().fromOldLink(network + '\n' + params.toString());
      if (m < 0) { refuse(); return; }
      if (api.out()) refuse(api.out());
      showDesign(m);
      return;
    }
    // A fragment without a design: the page's network untouched.
    if (binding().reset(network) >= 0 && api.setMode(0) >= 0) showDesign(api.count());
  }

  // The fragment's key of the design: "d=...", or "" for a design untouched.
  function fragment() {
    if (!shown || !api) return '';
    var only = pool.length && rowAt(0);
    var untouched = count === 1 && mode === 0 && bases.length === 1 && bases[0] === network &&
      only && !only.noteText && !only.colourText;
    if (untouched || binding().text() < 0) return '';
    return 'd=' + api.out();
  }

  function fromFragment(params) {
    pending = params;
    if (shown) applyPending();
    // A page that tells of its network later finds the parameters waiting.
    else setTimeout(applyPending, 0);
  }

  // The page shows the network of Facts (null: none, as while a person types): the design
  // stays, moves onto it or starts anew, as the binding decides.
  function networkChanged(facts) {
    var section = el('planner');
    if (!facts) {
      // An in-between text keeps the design for the network that follows.
      setHidden(section, true);
      if (pending) setTimeout(applyPending, 0);
      return;
    }
    wire();
    setHidden(section, false);
    var wanted = network = facts.network + '/' + facts.prefix;
    var hadDesign = shown;
    shown = true;
    if (pending && pending.get('d') !== null) { applyPending(); return; }
    var action = binding().follow(wanted);
    if (action < 0) { shown = hadDesign; refuse(); return; }
    if (action === 1 && hadDesign) { if (pending) applyPending(); return; }
    count = api.count();
    mode = api.mode();
    readBases();
    if (action === 3 || !hadDesign) {
      clearRefusal();
      status('');
      scrollTop = 0;
      el('plan-scroll').scrollTop = 0;
    }
    // Typing changes the network at every key: the new plan's rows are drawn once a frame, so
    // that an update lays out the report, not the plan too.
    if (!pending && !drawLater) {
      drawLater = requestAnimationFrame(function () {
        drawLater = 0;
        if (shown) drawAll();
      });
    }
    if (pending) applyPending();
  }

  // --- set-up, at the first network -------------------------------------------------------

  var wired = false;
  function wire() {
    if (wired) return;
    wired = true;
    binding();
    // The modes, as the binding names them.
    api.modes();
    modes = api.out().split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      return { value: Number(f[0]), name: f[1], key: f[2] };
    });
    var select = el('plan-mode');
    select.replaceChildren();
    modes.forEach(function (m) {
      var o = document.createElement('option');
      o.value = String(m.value);
      o.textContent = m.name;
      select.append(o);
    });
    var scroller = el('plan-scroll');
    scroller.addEventListener('scroll', function () {
      scrollTop = scroller.scrollTop;
      drawRows();
    }, { passive: true });
    var measure = function () {
      var h = parseFloat(getComputedStyle(scroller).getPropertyValue('--plan-row')) || 44;
      var height = scroller.clientHeight;
      if (h === rowHeight && height === viewHeight) return;
      var index = view ? Math.floor(view.top / rowHeight) : 0;
      rowHeight = h;
      viewHeight = height;
      if (shown) {
        var v = quorlinVirtual.view(count, rowHeight, viewHeight, 0, BUFFER);
        scroller.scrollTop = scrollTop = v.scrollFor(index * rowHeight);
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
    el('plan-add-base').addEventListener('click', addBase);
    el('plan-base').addEventListener('keydown', function (e) {
      if (e.key === 'Enter') { e.preventDefault(); addBase(); }
    });
    select.addEventListener('focus', offerModes);
    select.addEventListener('pointerdown', offerModes);
    select.addEventListener('change', function (e) { setMode(e.target.value); });
    el('plan-copy-link').addEventListener('click', copyLink);
    el('plan-export-json').addEventListener('click', exportJson);
    el('plan-import-json').addEventListener('click', function () { importJson(); });
    el('plan-export-csv').addEventListener('click', exportCsv);
    el('plan-file').addEventListener('change', function (e) { openFile(e.target); });
    el('plan-json').addEventListener('input', function () { el('plan-json').dataset.preview = ''; });
    wireAllocation();
    // What a person types there is a new argument: an earlier confirmation no longer holds.
    el('address').addEventListener('input', function (e) { if (e.isTrusted) status(''); });
  }

  return { fragment: fragment, fromFragment: fromFragment, networkChanged: networkChanged };
})();
