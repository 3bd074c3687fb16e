import { afterFrame } from '../shell/frames';
import { PreviewBlocks, previewRunClass, previewSpacerClass } from './preview-blocks';
import { shownHtml } from './testing/shown-html';

describe('PreviewBlocks', () => {
  const cases: { name: string; before: string[]; after: string[]; kept: number }[] = [
    { name: 'a first show fills an empty container', before: [], after: ['<p>a</p>\n', '<p>b</p>\n'], kept: 0 },
    {
      name: 'a changed middle block is replaced in its holder and its neighbours kept',
      before: ['<h1>t</h1>\n', '<p>a</p>\n', '<p>b</p>\n'],
      after: ['<h1>t</h1>\n', '<p>a!</p>\n', '<p>b</p>\n'],
      kept: 3,
    },
    { name: 'a block put first keeps the others', before: ['<p>a</p>\n'], after: ['<p>new</p>\n', '<p>a</p>\n'], kept: 1 },
    { name: 'a block put last keeps the others', before: ['<p>a</p>\n'], after: ['<p>a</p>\n', '<p>new</p>\n'], kept: 1 },
    {
      name: 'a removed block leaves the others',
      before: ['<p>a</p>\n', '<p>b</p>\n', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>c</p>\n'],
      kept: 2,
    },
    {
      name: 'swapped blocks keep their elements',
      before: ['<p>a</p>\n', '<p>b</p>\n', '<p>c</p>\n', '<p>d</p>\n'],
      after: ['<p>a</p>\n', '<p>c</p>\n', '<p>b</p>\n', '<p>d</p>\n'],
      kept: 4,
    },
    {
      name: 'a repeated block is kept once and parsed once more',
      before: ['<p>a</p>\n', '<p>z</p>\n'],
      after: ['<p>a</p>\n', '<p>a</p>\n', '<p>z</p>\n'],
      kept: 2,
    },
    {
      name: 'a block that shows nothing does not upset the order',
      before: ['<p>a</p>\n', '', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>b</p>\n', '', '<p>c</p>\n'],
      kept: 2,
    },
    {
      name: 'a block of several elements keeps its holder',
      before: ['<p>a</p>\n', '<p>x</p><p>y</p>\n', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>x</p><p>y!</p>\n', '<p>c</p>\n'],
      kept: 3,
    },
    { name: 'an emptied document clears the container', before: ['<p>a</p>\n'], after: [], kept: 0 },
    {
      name: 'a new document replaces every block',
      before: ['<p>a</p>\n', '<p>b</p>\n'],
      after: ['<ul>\n<li>x</li>\n</ul>\n'],
      kept: 0,
    },
  ];

  for (const c of cases) {
    it(c.name, () => {
      const container = document.createElement('div');
      const blocks = new PreviewBlocks(container);
      blocks.show(c.before);
      const earlier = new Set(container.children);
      blocks.show(c.after);
      expect(shownHtml(container)).toBe(c.after.join(''));
      expect(container.children.length).toBe(c.after.filter((html) => html !== '').length);
      expect([...container.children].filter((element) => earlier.has(element)).length).toBe(c.kept);
    });
  }

  it('blocks that stay in order between changed ones are left where they stand', async () => {
    // An edit near the top while the rest of a large document is still arriving: the blocks in between
    // were shown already, and moving them would have the page lay them all out again.
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>a</p>', '<p>b</p>', '<p>c</p>', '<p>d</p>', '', '']);
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((found) => records.push(...found));
    observer.observe(container, { childList: true, subtree: true });
    blocks.show(['<p>a</p>', '<p>b!</p>', '<p>c</p>', '<p>d</p>', '<p>e</p>', '']);
    await Promise.resolve();
    records.push(...observer.takeRecords());
    observer.disconnect();
    const texts = (key: 'addedNodes' | 'removedNodes') => records.flatMap((record) => [...record[key]].map((node) => node.textContent));
    expect({ added: texts('addedNodes').sort(), removed: texts('removedNodes') }).toEqual({ added: ['b!', 'e'], removed: ['b'] });
    expect(shownHtml(container)).toBe('<p>a</p><p>b!</p><p>c</p><p>d</p><p>e</p>');
  });

  it('a budget shows new pieces a few at a time, the rest as it stood until its turn', () => {
    // Every piece but the first changed, as in a theme switch.
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>t</p>', '<p>a</p>', '<p>b</p>', '<p>c</p>']);
    const next = ['<p>t</p>', '<p>A</p>', '<p>B</p>', '<p>C</p>', '<p>D</p>'];
    const steps: string[] = [];
    for (let done = false; !done; ) {
      done = blocks.show(next, 10);
      steps.push(shownHtml(container).replaceAll('<p>t</p>', ''));
    }
    expect(steps).toEqual([
      '<p>A</p><p>a</p><p>b</p><p>c</p>',
      '<p>A</p><p>B</p><p>b</p><p>c</p>',
      '<p>A</p><p>B</p><p>C</p><p>c</p>',
      '<p>A</p><p>B</p><p>C</p><p>D</p>',
    ]);
  });

  it('a budget on another document drops what stood at once', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>a</p>', '<p>b</p>', '<p>c</p>']);
    expect(blocks.show(['<p>X</p>', '<p>Y</p>', '<p>Z</p>'], 8)).toBe(false);
    expect(shownHtml(container)).toBe('<p>X</p>');
  });

  it('a budget on another document that shares a small piece with the shown one drops what stood at once', () => {
    // Two documents shown as plain text under the same note: kept below the new one's top, the old text
    // would be laid out again as a whole.
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>n</p>', '<p>aaaaaaaa</p>', '<p>bbbbbbbb</p>', '<p>cccccccc</p>']);
    expect(blocks.show(['<p>n</p>', '<p>XXXXXXXX</p>', '<p>YYYYYYYY</p>', '<p>ZZZZZZZZ</p>'], 16)).toBe(false);
    expect(shownHtml(container)).toBe('<p>n</p><p>XXXXXXXX</p>');
  });

  it('a budget on a list that grows shows each piece once', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>n</p>', '<p>1</p>', '<p>2</p>']);
    expect(blocks.show(['<p>n</p>', '<p>1</p>', '<p>2</p>', '<p>3</p>', '<p>4</p>', '<p>5</p>'], 8)).toBe(false);
    expect(shownHtml(container)).toBe('<p>n</p><p>1</p><p>2</p><p>3</p>');
  });

  it('a budget counts a piece shown once and wanted twice', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p>same</p>', '']);
    expect(blocks.show(['<p>same</p>', '<p>new</p>', '<p>same</p>'], 12)).toBe(false);
    expect(shownHtml(container)).toBe('<p>same</p><p>new</p>');
  });

  it('a budget smaller than one piece still shows a piece each time', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    expect([blocks.show(['<p>long</p>', '<p>longer</p>'], 1), shownHtml(container)]).toEqual([false, '<p>long</p>']);
    expect([blocks.show(['<p>long</p>', '<p>longer</p>'], 1), shownHtml(container)]).toEqual([true, '<p>long</p><p>longer</p>']);
  });

  it('showing in frames ends with the newest blocks asked for', async () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    const first = blocks.showInFrames(['<p>1</p>', '<p>2</p>', '<p>3</p>'], 8);
    expect(shownHtml(container)).toBe('<p>1</p>');
    const second = blocks.showInFrames(['<p>1</p>', '<p>4</p>', '<p>5</p>'], 8);
    await Promise.all([first, second]);
    expect(shownHtml(container)).toBe('<p>1</p><p>4</p><p>5</p>');
  });

  // The web view takes elements out one at a time at a cost that grows with the page: taking out a
  // 2 MiB document's preview holder by holder held the window for seconds.
  const removals = [
    {
      name: 'another document whose pieces are not rendered yet',
      before: ['<p>a</p>', '<p>b</p>', '', ''],
      after: ['', ''],
    },
    {
      name: 'most of a document deleted',
      before: ['<p>top</p>', ...Array.from({ length: 40 }, (_, index) => `<p>${index}</p>`)],
      after: ['<p>top</p>', '<p>end</p>'],
    },
  ];
  for (const { name, before, after } of removals) {
    it(`${name} is taken out in one step`, async () => {
      const container = document.createElement('div');
      const blocks = new PreviewBlocks(container);
      blocks.show(before);
      const observer = new MutationObserver(() => undefined);
      observer.observe(container, { childList: true });
      blocks.show(after);
      const steps = observer.takeRecords().filter((record) => record.removedNodes.length > 0);
      observer.disconnect();
      expect(steps.length).toBe(1);
      expect(shownHtml(container)).toBe(after.join(''));
    });
  }

  describe('a piece of several blocks, edited', () => {
    // Paragraphs of 200 characters each, with the line breaks a render puts between blocks.
    const paragraph = (index: number, text = 'x') => `<p id="p${index}">${text.repeat(200)}</p>\n`;
    const piece = (count: number, change: (index: number) => string = (index) => paragraph(index)) =>
      Array.from({ length: count }, (_, index) => change(index)).join('');
    const edits: { name: string; after: string; replaced: number[] }[] = [
      { name: 'in a block in the middle', after: piece(40, (index) => paragraph(index, index === 20 ? 'y' : 'x')), replaced: [20] },
      { name: 'in its first block', after: piece(40, (index) => paragraph(index, index === 0 ? 'y' : 'x')), replaced: [0] },
      { name: 'in its last block', after: piece(40, (index) => paragraph(index, index === 39 ? 'y' : 'x')), replaced: [39] },
      { name: 'a block added', after: piece(40, (index) => paragraph(index) + (index === 9 ? '<p>new</p>\n' : '')), replaced: [] },
      { name: 'a block taken out', after: piece(40, (index) => (index === 9 ? '' : paragraph(index))), replaced: [9] },
      { name: 'its line break joined to a block', after: piece(40).replace('</p>\n<p id="p10">', '</p><p id="p10">'), replaced: [] },
    ];
    for (const { name, after, replaced } of edits) {
      it(`keeps its holder and the blocks the edit left alone: ${name}`, () => {
        const container = document.createElement('div');
        const blocks = new PreviewBlocks(container);
        const before = piece(40);
        blocks.show(['<h1>t</h1>\n', before, '<p>end</p>\n']);
        const holder = container.children[1];
        const earlier = [...holder.children];
        blocks.show(['<h1>t</h1>\n', after, '<p>end</p>\n']);
        expect(shownHtml(container)).toBe(`<h1>t</h1>\n${after}<p>end</p>\n`);
        expect(container.children[1]).toBe(holder);
        const gone = earlier.flatMap((element, index) => (holder.contains(element) ? [] : [index]));
        expect(gone).toEqual(replaced);
      });
    }

    it('between two pieces that swapped places is parsed anew', () => {
      const container = document.createElement('div');
      const blocks = new PreviewBlocks(container);
      const [a, b, c] = ['a', 'b', 'c'].map((text) => piece(30, (index) => paragraph(index, text)));
      blocks.show([a, b, c]);
      const edited = b.replace('b', 'B');
      blocks.show([c, edited, a]);
      expect(shownHtml(container)).toBe(c + edited + a);
    });
  });

  it('a kept block keeps what was done to its elements', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p><button>Copy</button></p>\n', '<p>a</p>\n']);
    container.querySelector('button')!.textContent = 'Copied';
    blocks.show(['<p><button>Copy</button></p>\n', '<p>a!</p>\n']);
    expect(container.querySelector('button')!.textContent).toBe('Copied');
    expect([...container.querySelectorAll('p')].at(-1)!.textContent).toBe('a!');
  });

  describe('with the element that scrolls it', () => {
    // Forty pieces in a view 100 high; the margins of their blocks meet across the pieces.
    const pieces = Array.from(
      { length: 40 },
      (_, index) => `<p id="p${index}" style="margin: ${index % 3 ? 10 : 25}px 0; height: ${60 + (index % 4) * 5}px">${index}</p>`,
    );
    // What the renderer makes of headings, loose lists, quotes, fences, tables and rules, in the preview's styles.
    const kinds = [
      (n: number) => `<h2>Heading ${n}</h2>\n<p>Text ${n}</p>\n`,
      (n: number) => `<ul>\n<li>\n<p>Loose ${n}</p>\n</li>\n<li>\n<p>item</p>\n</li>\n</ul>\n`,
      (n: number) => `<blockquote>\n<p>Quoted ${n}</p>\n</blockquote>\n`,
      (n: number) =>
        '<div class="ruvo-code-block"><div class="ruvo-code-head"><span>ts</span>' +
        `<button type="button" class="ruvo-copy-button" data-ruvo-copy="${n}">Copy</button></div>` +
        `<pre><code>const n = ${n};\n</code></pre></div>\n`,
      (n: number) => `<table>\n<thead>\n<tr>\n<th>Cell ${n}</th>\n</tr>\n</thead>\n</table>\n<hr>\n`,
      (n: number) => `<p>Before ${n}</p>\n<ol>\n<li>last</li>\n</ol>\n`,
    ];
    const previewPieces = Array.from({ length: 60 }, (_, index) => kinds[index % kinds.length](index));
    // Every third piece ends in a block out of the flow, whose margin meets nothing but is read as if it
    // did: that piece's spacer's height must make up for it.
    const misread = pieces.map((html, index) =>
      index % 3 === 0 ? `${html}<i style="display: block; position: absolute; margin: 30px 0"></i>` : html,
    );
    const sets = [
      { name: 'paragraphs whose margins meet across pieces', className: '', pieces },
      { name: 'pieces whose last margin is read wrong', className: '', pieces: misread },
      { name: "the preview's own blocks", className: 'ruvo-preview', pieces: previewPieces },
    ];
    let viewport: HTMLElement;
    let container: HTMLElement;

    beforeEach(() => {
      viewport = document.createElement('div');
      viewport.style.cssText = 'height: 100px; overflow-y: auto; width: 300px';
      container = document.createElement('div');
      container.style.padding = '1px 0';
      viewport.append(container);
      document.body.append(viewport);
    });
    afterEach(() => viewport.remove());

    async function settled(): Promise<void> {
      for (let frame = 0; frame < 12; frame++) await afterFrame();
    }
    /** Where each piece in the page stands, from the top of the container, and the container's height. */
    const places = () => {
      const { top, height } = container.getBoundingClientRect();
      const runs = [...container.querySelectorAll(`.${previewRunClass}`)];
      return { height, runs: new Map(runs.map((run) => [run.textContent, run.getBoundingClientRect().top - top])) };
    };
    /** The pieces in the page stand where they stood with every piece in it, and the page is as tall. */
    function expectInPlace(whole: ReturnType<typeof places>): void {
      const now = places();
      expect(now.height).toBe(whole.height);
      for (const [piece, top] of now.runs) expect([piece, top]).toEqual([piece, whole.runs.get(piece)]);
    }
    const scrollTo = (piece: number) => {
      viewport.scrollTop += container.children[piece].getBoundingClientRect().top - viewport.getBoundingClientRect().top;
    };
    /** The pieces in the page: every one within a view's height of the view, none beyond three. */
    function expectWindow(): void {
      const viewTop = viewport.getBoundingClientRect().top;
      for (const child of container.children) {
        const { top, bottom } = child.getBoundingClientRect();
        const away = Math.max(viewTop - bottom, top - viewTop - 100, 0);
        if (away <= 100) expect(child.className).toBe(previewRunClass);
        if (away > 300) expect(child.className).toBe(previewSpacerClass);
      }
      expect(container.querySelectorAll(`.${previewRunClass}`).length).toBeLessThan(12);
    }

    for (const set of sets) {
      it(`keeps only the pieces near the view in the page, each of the others a spacer as tall as it was: ${set.name}`, async () => {
        container.className = set.className;
        const blocks = new PreviewBlocks(container, viewport);
        blocks.show(set.pieces);
        const whole = places();
        await settled();
        expectWindow();
        expectInPlace(whole);

        for (const piece of [20, set.pieces.length - 1, 5]) {
          scrollTo(piece);
          const scrolled = viewport.scrollTop;
          await settled();
          expectWindow();
          expectInPlace(whole);
          expect(viewport.scrollTop).toBe(scrolled);
        }
        blocks.stop();
      });
    }

    // Prose wraps to the width: after the pane's width changes, what stands out of the page is as tall as
    // its piece would be now.
    const prose = previewPieces.map((html, index) => `${html}<p>${'Words that wrap across the pane. '.repeat(1 + (index % 5))}</p>\n`);
    const widths = [
      { name: 'narrowed', width: 150 },
      { name: 'widened', width: 600 },
    ];
    for (const { name, width } of widths) {
      it(`after the width changes (${name}), the page is as tall as with every piece in it`, async () => {
        container.className = 'ruvo-preview';
        const blocks = new PreviewBlocks(container, viewport);
        blocks.show(prose);
        await settled();
        scrollTo(30);
        await settled();
        viewport.style.width = `${width}px`;
        await settled();
        const copy = document.createElement('div');
        copy.className = 'ruvo-preview';
        copy.style.cssText = `padding: 1px 0; width: ${width}px`;
        document.body.append(copy);
        new PreviewBlocks(copy).show(prose);
        expect(container.getBoundingClientRect().height).toBe(copy.getBoundingClientRect().height);
        copy.remove();
        blocks.stop();
      });
    }

    it('puts a piece far from the view back when asked for what it holds', async () => {
      const blocks = new PreviewBlocks(container, viewport);
      blocks.show(pieces);
      await settled();
      const target = blocks.reveal('[id="p30"]');
      expect(target?.isConnected).toBe(true);
      expect(target?.textContent).toBe('30');
      expect(blocks.reveal('[id="missing"]')).toBeNull();
      blocks.stop();
    });

    it('shows an edit far from the view when the view comes to it', async () => {
      const blocks = new PreviewBlocks(container, viewport);
      blocks.show(pieces);
      await settled();
      blocks.show(pieces.map((html, index) => (index === 30 ? html.replace('>30<', '>edited<') : html)));
      await settled();
      scrollTo(30);
      await settled();
      expect(container.querySelector('#p30')?.textContent).toBe('edited');
      blocks.stop();
    });

    it('stands for pieces not rendered yet with spacers, and asks for those the view comes near', async () => {
      let asked = 0;
      const blocks = new PreviewBlocks(container, viewport, { onWanted: () => asked++ });
      const sizes = pieces.map((html) => html.length);
      // What a renderer gives when it renders the pieces `rendered` holds and leaves the others out.
      const render = (rendered: (index: number) => boolean) => {
        const unrendered = new Set(pieces.flatMap((_, index) => (rendered(index) ? [] : [index])));
        blocks.show(pieces.map((html, index) => (unrendered.has(index) ? '' : html)), Infinity, { unrendered, sizes });
      };
      render((index) => index < 5);
      await settled();
      expect([asked, container.querySelectorAll(`.${previewSpacerClass}`).length]).toEqual([0, 35]);
      scrollTo(20);
      await settled();
      expect(asked).toBeGreaterThan(0);
      const near = blocks.nearPieces()!;
      expect(near.from <= 20 && near.to >= 20).toBe(true);
      render((index) => index < 5 || (index >= near.from && index <= near.to));
      await settled();
      // The piece at the top of the view is in the page, in view where its spacer stood.
      const top = container.querySelector('#p20')!.getBoundingClientRect().top - viewport.getBoundingClientRect().top;
      expect(top >= 0 && top <= 25).toBe(true);
      expect(container.querySelector('#p39')).toBeNull();
      blocks.stop();
    });

    // Pieces of two blocks each; the view's top is in the second block of piece 20.
    const pairs = Array.from({ length: 40 }, (_, index) => `<p id="a${index}" style="height: 40px">a</p><p id="b${index}" style="height: 40px">b</p>`);
    const grown = (id: string) => (html: string) => html.replace(`id="${id}" style="height: 40px"`, `id="${id}" style="height: 75px"`);
    const edits = [
      { name: 'a piece in the page above the view', piece: 19, edit: grown('a19') },
      { name: 'the block above the view of the piece that stands across its top', piece: 20, edit: grown('a20') },
      { name: 'the first block in view, which grows below its top', piece: 20, edit: grown('b20') },
    ];
    for (const { name, piece, edit } of edits) {
      it(`keeps what is in view where it stood through a change of ${name}`, async () => {
        const blocks = new PreviewBlocks(container, viewport);
        blocks.show(pairs);
        await settled();
        const viewTop = () => viewport.getBoundingClientRect().top;
        scrollTo(20);
        await settled();
        viewport.scrollTop += container.querySelector('#b20')!.getBoundingClientRect().top - viewTop() + 10;
        await settled();
        const topOf = () => Math.round(container.querySelector('#b20')!.getBoundingClientRect().top - viewTop());
        expect(topOf()).toBe(-10);
        blocks.show(pairs.map((html, index) => (index === piece ? edit(html) : html)));
        expect(topOf()).toBe(-10);
        await settled();
        expect(topOf()).toBe(-10);
        blocks.stop();
      });
    }

    it('shows another document in place of the spacers too', async () => {
      const blocks = new PreviewBlocks(container, viewport);
      blocks.show(pieces);
      await settled();
      blocks.show(['<p>other</p>']);
      expect(shownHtml(container)).toBe('<p>other</p>');
      blocks.stop();
    });
  });
});
