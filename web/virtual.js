// SPDX-License-Identifier: MIT
// The virtual scroll that the address list (page.js) and the plan (planner.js) share: a box
// that scrolls over rows of one height of which only those near sight are in the page. It
// says which rows to draw and where, and which of a pool of row elements shows each, so that
// an element keeps its row for as long as that row stays in the page (a button under the
// pointer never changes to another row's as the box scrolls). Browsers lay out no box taller
// than some millions of pixels (Chromium's limit is near 33 million, Firefox's near 17): a
// taller list is scrolled in proportion. Linked into quorlin.js first (--pre-js), as a classic
// script with one global.
var quorlinVirtual = (function () {
  // The tallest scroll space given to the rows.
  var MAX_SPACE = 4000000;

  // A view of Count rows of RowHeight px in a box ViewHeight px tall scrolled to ScrollTop,
  // with Buffer rows drawn beyond sight on each side.
  function View(count, rowHeight, viewHeight, scrollTop, buffer) {
    this.count = count;
    this.rowHeight = rowHeight;
    this.viewHeight = viewHeight;
    this.full = count * rowHeight;
    // The height of the scroll space.
    this.space = Math.min(this.full, MAX_SPACE);
    this.scrollTop = Math.max(0, Math.min(scrollTop, this.space - viewHeight));
    // Where the top of the box lies in the rows' own height.
    this.top = this.virtualTop(this.scrollTop);
    var firstInSight = Math.floor(this.top / rowHeight);
    this.first = Math.max(0, Math.min(firstInSight - buffer, count - 1));
    this.shown = Math.max(0, Math.min(count - this.first,
      Math.ceil(viewHeight / rowHeight) + 2 * buffer + 1));
    // The most rows a view of this box ever draws: the size of the pool.
    this.poolSize = Math.ceil(viewHeight / rowHeight) + 2 * buffer + 2;
  }
  View.prototype.virtualTop = function (scrollTop) {
    if (this.full <= MAX_SPACE) return scrollTop;
    var room = this.space - this.viewHeight;
    return room <= 0 ? 0 : scrollTop / room * (this.full - this.viewHeight);
  };
  // The scroll position that puts the rows' own height Virtual at the top of the box.
  View.prototype.scrollFor = function (virtual) {
    var top = virtual;
    if (this.full > MAX_SPACE) {
      var rest = this.full - this.viewHeight;
      top = rest <= 0 ? 0 : virtual / rest * (this.space - this.viewHeight);
    }
    return Math.max(0, Math.min(top, this.space - this.viewHeight));
  };
  // Where row Index starts, in px from the top of the scroll space.
  View.prototype.rowTop = function (index) {
    return this.scrollTop + index * this.rowHeight - this.top;
  };
  // Whether row Index lies wholly in sight.
  View.prototype.inSight = function (index) {
    var top = index * this.rowHeight;
    return top >= this.top && top + this.rowHeight <= this.top + this.viewHeight;
  };
  // The scroll position that brings row Index to the middle of the box.
  View.prototype.scrollTo = function (index) {
    var wanted = Math.max(0, index * this.rowHeight - Math.max(0, (this.viewHeight -
      this.rowHeight) / 2));
    return this.scrollFor(wanted);
  };

  return {
    view: function (count, rowHeight, viewHeight, scrollTop, buffer) {
      return new View(count, rowHeight, viewHeight, scrollTop, buffer);
    },
  };
})();
