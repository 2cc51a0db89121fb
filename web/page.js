// SPDX-License-Identifier: MIT
// The page: runs the program (quorlin.js) for what the field holds and shows its report, and
// the facts, the bits and the address list of its network as the binding reads them from the
// calculator. The input lives in the URL fragment (#a=<argument>&b=1), so that back and
// forward walk through what was entered; the planner (planner.js, window.quorlinPlanner, when
// there is one) keeps its own keys in the same fragment and hears of every network shown. It
// is linked into quorlin.js ahead of Emscripten's
// glue (--pre-js), so that the two come in one script: the glue then takes Module
// as defined here. A classic script, so that file:// works; not strict, as the glue's
// minifier keeps no 'use strict' inside it.

var Module = {
  // The module as compile.js compiled it: instantiated at once, so that the first report is in
  // the page before its first layout; else (a module still compiling, or an instance the
  // browser makes only in the background) when it is ready.
  instantiateWasm: function (imports, receive) {
    var compiled = window.quorlinModule, instance = null;
    if (compiled instanceof WebAssembly.Module) {
      try {
        instance = new WebAssembly.Instance(compiled, imports);
      } catch (e) {
        // Made in the background below, or its failure reported there.
      }
    }
    if (instance) {
      receive(instance, compiled);
      return {};
    }
    Promise.resolve(compiled).then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (made) {
        receive(made, module);
      });
    }).catch(function (e) { quorlinPage.failed(e); });
    return {};
  },
  onRuntimeInitialized: function () { quorlinPage.start(); },
};

var quorlinPage = (function () {
  var ROW = 22;            // px of one row of the address list, as page.css sets it
  var LIST_MAX_PREFIX = 16; // networks from /16 on have their list in the page
  var HISTORY_DELAY = 400; // ms without typing before an entry becomes a history step
  var ANNOUNCE_DELAY = 700; // ms without typing before a screen reader hears the outcome
  var EXAMPLE = '192.168.1.1/24'; // what a first visit, with no fragment, shows
  var TITLE = document.title;
  // A command line ends its arguments at a NUL: the program could never be given one.
  var NUL_TEXT = 'The argument holds a NUL character (U+0000), which no command line can ' +
    'pass on: quorlin would never see what follows it. Remove it to see a report.';

  var el = function (id) { return document.getElementById(id); };
  // An update writes only what changed: every write, even of the same value, costs the page a
  // layout of what holds it. A text is changed in its text node, which the browser lays out
  // again reusing what stayed the same; textContent would put a new node in its place, with a
  // style and a layout object of its own.
  function setText(node, text) {
    var textNode = node.nodeType === Node.TEXT_NODE ? node : soleText(node);
    if (textNode) {
      if (textNode.data !== text) textNode.data = text;
    } else if (node.textContent !== text) {
      node.textContent = text;
    }
  }
  // The element's one child when that is a text node, else null.
  function soleText(element) {
    var child = element.firstChild;
    return child && child === element.lastChild && child.nodeType === Node.TEXT_NODE ? child : null;
  }
  function setAttr(node, name, value) {
    value = String(value);
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }
  function setHidden(node, hidden) {
    if (node.hidden !== hidden) node.hidden = hidden;
  }
  function setStyle(node, name, value) {
    if (node.style[name] !== value) node.style[name] = value;
  }
  function setClass(node, name, on) {
    if (node.classList.contains(name) !== on) node.classList.toggle(name, on);
  }
  var field = el('address'), binary = el('binary'), report = el('report');
  var caption = el('report-caption');
  var api = null;
  var raw = '';            // the report's bytes as the program wrote them (CR LF)
  var refused = false;     // whether the program refused the input
  var ran = false;         // whether the program ran for the input (not for a NUL)
  var shownFacts = null;   // the facts of the network shown, or null
  var listCount = 0;
  // The list's scroll position and height as last seen, kept here so that an update never
  // waits for a layout to read them.
  var listTop = 0, listHeight = 224;
  // Whether the list is in sight or near it (an IntersectionObserver says so), or the page is
  // being printed: then an update draws its rows at once; otherwise it hides them and draws
  // them in a task of its own, so that typing pays only for what is in view while a screen
  // reader still finds the list whole.
  var listInSight = true, printing = false, rowsPending = false;
  // What follows an update once per frame, not once per keystroke: the tab's title, and
  // whether the report is wider than its box.
  var framePending = false, title = TITLE;
  var rowPool = [];
  var historyTimer = 0, announceTimer = 0;
  // A subnet's report shown in place of the field's (showSubnet): { argument, caption }.
  var subject = null;

  function planner() {
    var p = window.quorlinPlanner;
    return p && typeof p === 'object' ? p : null;
  }

  // The fragment of the state now: the argument, the binary layout, then the planner's keys.
  function fragmentNow() {
    var q = new URLSearchParams();
    q.set('a', field.value);
    if (binary.checked) q.set('b', '1');
    var text = q.toString(), p = planner(), more = p ? p.fragment() : '';
    return '#' + text + (more ? '&' + more : '');
  }

  // The fragment's state: its parameters, and the argument (a, or the whole fragment when it
  // has no '=', as in index.html#10.0.0.1/8; the example when there is no fragment) cut to what
  // the field holds.
  function readFragment() {
    var text = location.hash.replace(/^#/, ''), params, argument;
    if (text === '') {
      params = new URLSearchParams();
      argument = EXAMPLE;
    } else if (text.indexOf('=') < 0) {
      try {
        argument = decodeURIComponent(text);
      } catch (e) {
        argument = text;  // a stray '%' is the argument's own
      }
      params = new URLSearchParams();
      params.set('a', argument);
    } else {
      params = new URLSearchParams(text);
      argument = params.get('a') || '';
    }
    var limit = field.maxLength > 0 ? field.maxLength : 4096;
    if (argument.length > limit) {
      // Never half of a character.
      var cut = /[\uD800-\uDBFF]/.test(argument.charAt(limit - 1)) ? limit - 1 : limit;
      argument = argument.slice(0, cut);
    }
    return { argument: argument, binary: params.get('b') === '1', params: params };
  }

  // The table's rows, made once; an update changes their texts only.
  var factCells = {};
  function fact(body, name, value) {
    var td = factCells[name];
    if (!td) {
      var tr = document.createElement('tr');
      var th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      td = factCells[name] = document.createElement('td');
      tr.append(th, td);
      body.append(tr);
    }
    setText(td, value);
  }

  function showFacts(f) {
    var body = el('facts').tBodies[0];
    fact(body, 'Network', f.network + '/' + f.prefix);
    fact(body, 'Mask', f.mask);
    fact(body, 'First usable', f.firstUsable);
    fact(body, 'Last usable', f.lastUsable || f.firstUsable);
    fact(body, 'Broadcast', f.prefix >= 31 ? '—' : f.broadcast);
    fact(body, 'Addresses', grouped(f.addresses));
    fact(body, 'Usable', grouped(f.usable));
    fact(body, 'Class', f.networkClass);
    fact(body, 'Public or private', f.public ? 'Public' : 'Private');
    fact(body, 'Point-to-point', f.pointToPoint ? 'Yes (RFC 3021)' : 'No');
  }

  // The other forms people look a network up by, as the binding gives them, each with a copy
  // button: a row only for the forms the binding has.
  var FORMS = [
    ['wildcard', 'Wildcard mask'], ['addressHex', 'Address in hexadecimal'],
    ['networkHex', 'Network in hexadecimal'], ['addressInteger', 'Address as an integer'],
    ['networkInteger', 'Network as an integer'], ['reverseZone', 'Reverse-DNS zone'],
    // A network off an octet boundary is no zone of its own: its RFC 2317 name, or the zones
    // it spans, and the zone that holds it.
    ['reverseZones', 'Reverse-DNS zone (RFC 2317)'], ['reverseZones', 'Reverse-DNS zones'],
    ['reverseZone', 'Enclosing reverse-DNS zone'],
  ];
  // Which of the reverse-DNS rows a network has: by its length.
  function formShown(i, f) {
    var name = FORMS[i][1];
    if (name === 'Reverse-DNS zone') return f.reverseZoneExact !== false;
    if (name === 'Reverse-DNS zone (RFC 2317)') return f.reverseZoneExact === false && f.prefix > 24;
    if (name === 'Reverse-DNS zones') return f.reverseZoneExact === false && f.prefix < 24;
    if (name === 'Enclosing reverse-DNS zone') return f.reverseZoneExact === false;
    return true;
  }
  var formRows = null;
  function showForms(f) {
    var body = el('forms').tBodies[0], any = false;
    if (!formRows) {
      formRows = FORMS.map(function (form) {
        var tr = document.createElement('tr');
        var th = document.createElement('th');
        th.scope = 'row';
        th.textContent = form[1];
        // The value and its button share a cell, side by side where they fit, the button
        // below where they do not: a value is never cut in the middle.
        var cell = document.createElement('td');
        var pair = document.createElement('div');
        pair.className = 'form-value';
        var value = document.createElement('span');
        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'copy-value';
        button.textContent = 'Copy';
        button.setAttribute('aria-label', 'Copy ' + form[1].charAt(0).toLowerCase() +
          form[1].slice(1));
        button.addEventListener('click', function () {
          copyText(value.textContent, el('forms-status'), 'Copied ' + value.textContent + '.');
        });
        pair.append(value, button);
        cell.append(pair);
        tr.append(th, cell);
        body.append(tr);
        return { row: tr, value: value };
      });
    }
    for (var i = 0; i < FORMS.length; i++) {
      var v = f[FORMS[i][0]], has = v !== undefined && v !== null && formShown(i, f);
      setHidden(formRows[i].row, !has);
      if (has) setText(formRows[i].value, String(v));
      any = any || has;
    }
    setHidden(el('forms-part'), !any);
  }

  // The picture: for the address and the mask, a line of a name, then each octet as its
  // network bits and its host bits (two runs of text), made once; an update changes their texts
  // only. Each line is one paragraph: the octets line up as monospace text, not as cells.
  var bitRuns = null;
  function bitRow(bits, label) {
    var line = document.createElement('div');
    var name = document.createElement('span');
    name.className = 'name';
    name.textContent = label;
    line.append(name);
    var runs = [];
    for (var octet = 0; octet < 4; octet++) {
      var group = document.createElement('span');
      group.className = 'octet';
      var net = document.createElement('span'), host = document.createElement('span');
      net.className = 'bit net';
      host.className = 'bit host';
      group.append(net, host);
      line.append(group);
      runs.push(net, host);
    }
    bits.append(line);
    return runs;
  }

  function showBitRow(runs, bits, prefix) {
    var text = ('0000000000000000000000000000000' + (bits >>> 0).toString(2)).slice(-32);
    for (var octet = 0; octet < 4; octet++) {
      var split = Math.max(0, Math.min(8, prefix - octet * 8));
      var net = runs[octet * 2], host = runs[octet * 2 + 1];
      setText(net, text.substr(octet * 8, split));
      setHidden(net, split === 0);
      setText(host, text.substr(octet * 8 + split, 8 - split));
      setHidden(host, split === 8);
    }
  }

  function showBits(f) {
    var bits = el('bits');
    if (!bitRuns) bitRuns = [bitRow(bits, 'IP'), bitRow(bits, 'Mask')];
    showBitRow(bitRuns[0], f.addressBits, f.prefix);
    showBitRow(bitRuns[1], f.maskBits, f.prefix);
    setAttr(bits, 'aria-label', f.prefix + ' network bits and ' + (32 - f.prefix) +
      ' host bits of ' + f.address + ', mask ' + f.mask);
    // Where the network lies in the network around it: its /16 for longer prefixes, its /8 for
    // prefixes from 9 to 16, all of IPv4 for shorter ones; never in itself.
    var outer = f.prefix > 16 ? 16 : f.prefix > 8 ? 8 : 0;
    var outerSize = Math.pow(2, 32 - outer);
    var outerStart = outer === 0 ? 0 : (f.addressBits - (f.addressBits % outerSize));
    var netStart = f.addressBits - (f.addressBits % f.addresses);
    var left = (netStart - outerStart) / outerSize * 100;
    var width = f.addresses / outerSize * 100;
    var fill = el('where-fill');
    setStyle(fill, 'left', left + '%');
    setStyle(fill, 'width', width + '%');
    var name = f.network + '/' + f.prefix, text;
    if (f.prefix === 0) {
      text = name + ' is all of IPv4.';
      setAttr(el('where'), 'aria-label', name + ' is all of IPv4');
    } else {
      var within = name + ' within ' +
        (outer === 0 ? 'all of IPv4 (0.0.0.0/0)' : dotted(outerStart) + '/' + outer);
      setAttr(el('where'), 'aria-label', within);
      text = within + ': ' + (width < 0.01 ? '< 0.01' : +width.toFixed(2)) + '% of it, from ' +
        +left.toFixed(2) + '%.';
    }
    setText(el('where-text'), text);
  }

  // 65536 as "65,536" (Intl's formatters cost more than the whole report).
  function grouped(n) {
    return String(n).replace(/\B(?=(\d{3})+$)/g, ',');
  }

  // "1 address", "2 addresses".
  function addresses(n) {
    return grouped(n) + (n === 1 ? ' address' : ' addresses');
  }

  function dotted(n) {
    return [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255].join('.');
  }

  function showList(f) {
    var list = el('list'), count = el('list-count');
    listCount = 0;
    if (listTop !== 0) list.scrollTop = listTop = 0;
    if (f.prefix < LIST_MAX_PREFIX) {
      setText(count, addresses(f.addresses) + '. The list is shown ' +
        'for networks of /16 and smaller (65,536 addresses at most); this one is larger.');
      setHidden(list, true);
      return;
    }
    // The binding lists the addresses the report calls usable.
    listCount = api.listCount();
    setText(count, addresses(listCount) + ' usable, from ' + f.firstUsable + ' to ' +
      f.lastUsable + '.');
    setHidden(list, false);
    drawRows();
  }

  // Puts only the rows in sight (and a few around them, for a scroll faster than its event)
  // in the page.
  function drawRows() {
    var rows = el('list-rows');
    if (listCount === 0) return;
    // Rows of an earlier network are never shown, nor read out: until drawn they are hidden.
    var near = listInSight || printing;
    setHidden(rows, !near);
    if (near) {
      drawAllRows();
    } else if (!rowsPending) {
      rowsPending = true;
      setTimeout(drawAllRows, 0);
    }
  }

  function drawAllRows() {
    var rows = el('list-rows');
    rowsPending = false;
    if (listCount === 0) return;
    setHidden(rows, false);
    var view = quorlinVirtual.view(listCount, ROW, listHeight, listTop, 3);
    setStyle(el('list-spacer'), 'height', view.space + 'px');
    var first = view.first, n = view.shown;
    var lines = api.listRows(first, n).split('\n');
    // The rows are made once and reused: an update or a scroll changes their texts only. They
    // are lines of one block, not blocks of their own, so that the list is laid out as one
    // paragraph.
    while (rowPool.length < n) {
      var row = document.createElement('span');
      row.className = 'row';
      row.setAttribute('role', 'listitem');
      var num = document.createElement('span');
      num.className = 'n';
      row.append(num, document.createTextNode(''));
      rows.append(row, document.createTextNode(''));
      rowPool.push(row);
    }
    setStyle(rows, 'top', view.rowTop(first) + 'px');
    for (var i = 0; i < rowPool.length; i++) {
      var r = rowPool[i], end = r.nextSibling;
      setHidden(r, i >= n);
      setText(end, i < n ? '\n' : '');
      if (i >= n) continue;
      setAttr(r, 'aria-setsize', listCount);
      setAttr(r, 'aria-posinset', first + i + 1);
      setText(r.firstChild, String(first + i + 1));
      setText(r.lastChild, lines[i]);
    }
  }

  // Shows Text (the program's CR LF lines) in the report box; Prose for texts whose lines may
  // wrap (errors, the usage screen), where a report's layout scrolls sideways instead.
  function showText(text, isError, prose) {
    setText(report, text.replace(/\r\n/g, '\n'));
    setClass(report, 'error', isError);
    setClass(report, 'prose', prose);
  }

  // Runs the program for the field and the checkbox and shows everything that follows; with
  // Later, the report at once and the rest, out of sight at first, in a task of its own.
  function update(later) {
    if (!api) return;
    var argument = subject ? subject.argument : field.value;
    if (subject) setText(caption, subject.caption);
    setHidden(caption, !subject);
    setText(el('copy-status'), '');
    setText(el('forms-status'), '');
    ran = argument.indexOf('\u0000') < 0;
    try {
      if (ran) {
        raw = api.run(argument, binary.checked ? 1 : 0);
        refused = api.status() !== 0;
      } else {
        raw = NUL_TEXT;
        refused = true;
      }
      showText(raw, refused, refused || argument === '');
    } catch (e) {
      fail('The page could not run quorlin: ' + e);
      return;
    }
    setAttr(field, 'aria-invalid', refused);
    if (later) setTimeout(showNetwork, 0);
    else showNetwork();
  }

  function showNetwork() {
    try {
      var facts = ran ? api.facts() : '';
      var parts = el('network-parts');
      shownFacts = facts ? JSON.parse(facts) : null;
      if (shownFacts) {
        var f = shownFacts;
        showFacts(f);
        showForms(f);
        showBits(f);
        showList(f);
        setHidden(parts, false);
        title = f.network + '/' + f.prefix + ' — quorlin';
      } else {
        setHidden(parts, true);
        listCount = 0;
        title = TITLE;
      }
      nextFrame();
    } catch (e) {
      fail('The page could not run quorlin: ' + e);
      return;
    }
    // A subnet's report is the planner's own: its network is no new argument.
    if (!subject) tellPlanner(function (p) { p.networkChanged(shownFacts); });
    ready();
  }

  function nextFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(function () {
      framePending = false;
      if (document.title !== title) document.title = title;
      showWidth();
    });
  }

  // A report wider than its box says so below it, besides the shade at its edge. Read as a
  // frame begins, when the layout it forces is the one the frame needs anyway.
  function showWidth() {
    setHidden(el('report-more'), report.scrollWidth <= report.clientWidth);
  }

  // Calls Action with the planner, when there is one; its failure is the planner's, reported
  // as a page error, never the end of the page's own update.
  function tellPlanner(action) {
    var p = planner();
    if (!p) return;
    try {
      action(p);
    } catch (e) {
      setTimeout(function () { throw e; }, 0);
    }
  }

  // Marks the page as showing all it has, for whoever waits for it (the tests, the benchmark).
  function ready() {
    var root = document.documentElement;
    if (root.dataset.ready !== '1') root.dataset.ready = '1';
  }

  function fail(text) {
    setText(report, text);
    report.classList.add('error', 'prose');
    el('network-parts').hidden = true;
    ready();
  }

  // What a screen reader hears once typing pauses: the outcome, not every keystroke's.
  function announceLater() {
    clearTimeout(announceTimer);
    announceTimer = setTimeout(announce, ANNOUNCE_DELAY);
  }

  function announce() {
    var f = shownFacts, text;
    if (!caption.hidden) {
      text = caption.textContent;
    } else if (refused) {
      text = raw.replace(/\s+/g, ' ').trim();
    } else if (f) {
      text = f.network + '/' + f.prefix + ': ' + addresses(f.usable) + ' usable, ' +
        (f.lastUsable && f.lastUsable !== f.firstUsable ?
          'from ' + f.firstUsable + ' to ' + f.lastUsable : f.firstUsable) + '.';
    } else {
      text = 'The usage screen: enter an address with a prefix length or a mask.';
    }
    setText(el('announce'), text);
  }

  // Pushes a history step for the state now: after the delay that folds typing into one step,
  // or at once with { now: true }.
  function remember(options) {
    clearTimeout(historyTimer);
    var push = function () {
      var wanted = fragmentNow();
      if (location.hash !== wanted) history.pushState(null, '', wanted);
    };
    if (options && options.now) push();
    else historyTimer = setTimeout(push, HISTORY_DELAY);
  }

  // Shows the report of Argument (a subnet of the planner) under Caption, with its facts, its
  // other forms and its bits, until the field changes; Binary layout keeps to it. The report
  // is brought into the window, where the person then looks.
  function showSubnet(argument, captionText) {
    subject = { argument: String(argument), caption: String(captionText) };
    update();
    el('report-part').scrollIntoView({ block: 'start' });
    report.focus({ preventScroll: true });
    announceLater();
  }

  // The field's argument becomes Text, as if typed (no new history step of its own).
  function setArgument(text) {
    subject = null;
    if (field.value !== text) field.value = text;
    update();
  }

  // Applies the fragment: the argument and the checkbox, then, once the planner has heard of
  // their network, the planner's keys.
  function fromFragment(later) {
    var s = readFragment();
    subject = null;
    clearTimeout(historyTimer);
    if (field.value !== s.argument) field.value = s.argument;
    binary.checked = s.binary;
    update(later === true);
    if (later === true) {
      setTimeout(function () { tellPlanner(function (p) { p.fromFragment(s.params); }); }, 0);
    } else {
      tellPlanner(function (p) { p.fromFragment(s.params); });
      announceLater();
    }
  }

  // Copies Text and says so in Status.
  function copyText(text, status, done) {
    if (!navigator.clipboard) { setText(status, 'No clipboard here.'); return; }
    navigator.clipboard.writeText(text).then(function () {
      setText(status, done);
    }, function () { setText(status, 'Could not copy.'); });
  }

  function start() {
    api = {
      run: Module.cwrap('quorlin_run', 'string', ['string', 'number']),
      status: Module.cwrap('quorlin_status', 'number', []),
      facts: Module.cwrap('quorlin_facts', 'string', []),
      listCount: Module.cwrap('quorlin_list_count', 'number', []),
      listRows: Module.cwrap('quorlin_list_rows', 'string', ['number', 'number']),
    };
    el('form').addEventListener('submit', function (e) { e.preventDefault(); });
    field.addEventListener('input', function () {
      subject = null;
      update();
      remember();
      announceLater();
    });
    binary.addEventListener('change', function () { update(); remember(); announceLater(); });
    window.addEventListener('hashchange', fromFragment);
    window.addEventListener('popstate', fromFragment);
    el('list').addEventListener('scroll', function () {
      listTop = el('list').scrollTop;
      drawRows();
    }, { passive: true });
    if (window.IntersectionObserver) {
      new IntersectionObserver(function (entries) {
        listInSight = entries[entries.length - 1].isIntersecting;
        if (listInSight) drawRows();
      }, { rootMargin: '50% 0px' }).observe(el('list'));
    }
    // A printed page shows the list as it stands in the window, rows and all.
    window.addEventListener('beforeprint', function () {
      printing = true;
      drawRows();
    });
    window.addEventListener('afterprint', function () { printing = false; });
    if (window.ResizeObserver) {
      new ResizeObserver(function (entries) {
        var h = entries[0].contentRect.height;
        if (h > 0 && h !== listHeight) { listHeight = h; drawRows(); }
      }).observe(el('list'));
      new ResizeObserver(showWidth).observe(report);
    }
    el('copy').addEventListener('click', function () {
      copyText(raw, el('copy-status'), 'Copied.');
    });
    fromFragment(true);
    performance.mark('quorlin-first-report');
  }

  function failed(e) { fail('The page could not load quorlin: ' + e); }

  return {
    start: start, update: update, failed: failed, remember: remember, showSubnet: showSubnet,
    setArgument: setArgument,
  };
})();
