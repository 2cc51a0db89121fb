// SPDX-License-Identifier: MIT
// The page: runs the program (quorlin.js) for what the field holds and shows its report, and
// the facts, the bits and the address list of its network as the binding reads them from the
// calculator. The input lives in the URL fragment (#a=<argument>&b=1), so that back and
// forward walk through what was entered. It is linked into quorlin.js ahead of Emscripten's
// glue (--pre-js), so that the two come in one script: the glue then takes Module
// as defined here. A classic script, so that file:// works; not strict, as the glue's
// minifier keeps no 'use strict' inside it.

var Module = {
  // The module as index.html compiled it: instantiated at once, so that the first report is in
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
  var field = el('address'), binary = el('binary'), report = el('report');
  var api = null;
  var raw = '';            // the report's bytes as the program wrote them (CR LF)
  var listCount = 0;
  // The list's scroll position and height as last seen, kept here so that an update never
  // waits for a layout to read them.
  var listTop = 0, listHeight = 224;
  // Whether the list is in sight or near it (an IntersectionObserver says so), or the page is
  // being printed: otherwise an update leaves the rows alone and hides them, and they are drawn
  // when the list comes near.
  var listInSight = true, printing = false;
  var rowPool = [];
  var historyTimer = 0;

  function fragmentOf(argument, isBinary) {
    var q = new URLSearchParams();
    q.set('a', argument);
    if (isBinary) q.set('b', '1');
    return '#' + q.toString();
  }

  function readFragment() {
    var q = new URLSearchParams(location.hash.replace(/^#/, ''));
    return { argument: q.get('a') || '', binary: q.get('b') === '1' };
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
    // Where the network lies in its enclosing /8 (/16 for longer prefixes; all of IPv4 for
    // prefixes shorter than 8).
    var outer = f.prefix > 16 ? 16 : f.prefix >= 8 ? 8 : 0;
    var outerSize = Math.pow(2, 32 - outer);
    var outerStart = outer === 0 ? 0 : (f.addressBits - (f.addressBits % outerSize));
    var netStart = f.addressBits - (f.addressBits % f.addresses);
    var left = (netStart - outerStart) / outerSize * 100;
    var width = f.addresses / outerSize * 100;
    var fill = el('where-fill');
    setStyle(fill, 'left', left + '%');
    setStyle(fill, 'width', width + '%');
    var outerText = outer === 0 ? 'all of IPv4 (0.0.0.0/0)' :
      dotted(outerStart) + '/' + outer;
    var text = f.network + '/' + f.prefix + ' within ' + outerText;
    setAttr(el('where'), 'aria-label', text);
    setText(el('where-text'), text + ': ' + (width < 0.01 ? '< 0.01' : +width.toFixed(2)) +
      '% of it, from ' + +left.toFixed(2) + '%.');
  }

  // 65536 as "65,536" (Intl's formatters cost more than the whole report).
  function grouped(n) {
    return String(n).replace(/\B(?=(\d{3})+$)/g, ',');
  }

  function dotted(n) {
    return [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255].join('.');
  }

  function showList(f) {
    var list = el('list'), count = el('list-count');
    listCount = 0;
    if (listTop !== 0) list.scrollTop = listTop = 0;
    if (f.prefix < LIST_MAX_PREFIX) {
      setText(count, grouped(f.addresses) + ' addresses. The list is shown ' +
        'for networks of /16 and smaller (65,536 addresses at most); this one is larger.');
      setHidden(list, true);
      return;
    }
    listCount = api.listCount();
    if (listCount === 0) {
      setText(count, 'A /32 is one address: its list is empty.');
      setHidden(list, true);
      return;
    }
    setText(count, grouped(listCount) + ' addresses after the network ' +
      'address, up to the broadcast address.');
    setHidden(list, false);
    drawRows();
  }

  // Puts only the rows in sight (and a few around them, for a scroll faster than its event)
  // in the page.
  function drawRows() {
    var rows = el('list-rows');
    if (listCount === 0) return;
    // Rows of an earlier network are never shown, nor read out: out of sight they are hidden.
    var near = listInSight || printing;
    setHidden(rows, !near);
    if (!near) return;
    setStyle(el('list-spacer'), 'height', listCount * ROW + 'px');
    var first = Math.max(0, Math.floor(listTop / ROW) - 3);
    var n = Math.min(listCount - first, Math.ceil(listHeight / ROW) + 6);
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
    setStyle(rows, 'top', first * ROW + 'px');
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

  // Runs the program for the field and the checkbox and shows everything that follows; with
  // Later, the report at once and the rest, out of sight at first, in a task of its own.
  function update(later) {
    if (!api) return;
    var argument = field.value;
    try {
      raw = api.run(argument, binary.checked ? 1 : 0);
      var refused = api.status() !== 0;
      setText(report, raw.replace(/\r\n/g, '\n'));
      report.classList.toggle('error', refused);
    } catch (e) {
      fail('The page could not run quorlin: ' + e);
      return;
    }
    if (later) setTimeout(showNetwork, 0);
    else showNetwork();
  }

  function showNetwork() {
    try {
      var facts = api.facts();
      var parts = el('network-parts');
      if (facts) {
        var f = JSON.parse(facts);
        showFacts(f);
        showBits(f);
        showList(f);
        setHidden(parts, false);
      } else {
        setHidden(parts, true);
        listCount = 0;
      }
    } catch (e) {
      fail('The page could not run quorlin: ' + e);
    }
    ready();
  }

  // Marks the page as showing all it has, for whoever waits for it (the tests, the benchmark).
  function ready() {
    var root = document.documentElement;
    if (root.dataset.ready !== '1') root.dataset.ready = '1';
  }

  function fail(text) {
    report.textContent = text;
    report.classList.add('error');
    el('network-parts').hidden = true;
    ready();
  }

  function remember() {
    clearTimeout(historyTimer);
    historyTimer = setTimeout(function () {
      var wanted = fragmentOf(field.value, binary.checked);
      if (location.hash !== wanted) history.pushState(null, '', wanted);
    }, HISTORY_DELAY);
  }

  function fromFragment(later) {
    var s = readFragment();
    clearTimeout(historyTimer);
    if (field.value !== s.argument) field.value = s.argument;
    binary.checked = s.binary;
    update(later === true);
  }

  // The benchmark's call: the facts of Address/Length as one ASCII text, read straight from
  // the binding's buffer (cwrap's general string path costs as much as the calculator).
  function benchSubnet(address, length) {
    var n = Module._quorlin_bench_subnet(address, length);
    var at = Module._quorlin_bench_text(), heap = Module.HEAPU8, text = '';
    for (var i = 0; i < n; i++) text += String.fromCharCode(heap[at + i]);
    return text;
  }

  function start() {
    api = {
      run: Module.cwrap('quorlin_run', 'string', ['string', 'number']),
      status: Module.cwrap('quorlin_status', 'number', []),
      facts: Module.cwrap('quorlin_facts', 'string', []),
      listCount: Module.cwrap('quorlin_list_count', 'number', []),
      listRows: Module.cwrap('quorlin_list_rows', 'string', ['number', 'number']),
      benchSubnet: benchSubnet,
    };
    field.addEventListener('input', function () { update(); remember(); });
    binary.addEventListener('change', function () { update(); remember(); });
    window.addEventListener('hashchange', fromFragment);
    window.addEventListener('popstate', fromFragment);
    el('list').addEventListener('scroll', function () {
      listTop = el('list').scrollTop;
      drawRows();
    }, { passive: true });
    if (window.IntersectionObserver) {
      new IntersectionObserver(function (entries) {
        listInSight = entries[entries.length - 1].isIntersecting;
        drawRows();
      }, { rootMargin: '50% 0px' }).observe(el('list'));
      // A printed page shows the list as it stands in the window, rows and all.
      window.addEventListener('beforeprint', function () {
        printing = true;
        drawRows();
      });
      window.addEventListener('afterprint', function () { printing = false; });
    }
    if (window.ResizeObserver) {
      new ResizeObserver(function (entries) {
        var h = entries[0].contentRect.height;
        if (h > 0 && h !== listHeight) { listHeight = h; drawRows(); }
      }).observe(el('list'));
    }
    el('copy').addEventListener('click', function () {
      var status = el('copy-status');
      if (!navigator.clipboard) { status.textContent = 'No clipboard here.'; return; }
      navigator.clipboard.writeText(raw).then(function () {
        status.textContent = 'Copied.';
      }, function () { status.textContent = 'Could not copy.'; });
    });
    fromFragment(true);
    window.quorlinFirstReport = performance.now();
  }

  function failed(e) { fail('The page could not load quorlin: ' + e); }

  return { start: start, update: update, failed: failed, api: function () { return api; } };
})();
