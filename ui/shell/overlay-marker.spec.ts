import { TestBed } from '@angular/core/testing';

import { OverlayMarker, overlayOpenAttribute } from './overlay-marker';

describe('OverlayMarker', () => {
  let marker: OverlayMarker;
  const added: HTMLElement[] = [];
  const marked = () => document.documentElement.hasAttribute(overlayOpenAttribute);
  const add = (make: (element: HTMLElement) => void) => {
    const element = document.createElement('div');
    make(element);
    document.body.append(element);
    added.push(element);
    return element;
  };

  beforeEach(() => {
    TestBed.resetTestingModule();
    marker = TestBed.inject(OverlayMarker);
  });

  afterEach(async () => {
    for (const element of added.splice(0)) element.remove();
    marker.refresh();
    await vi.waitFor(() => expect(marked()).toBe(false));
  });

  it('marks the root while a menu is open, from its own toggle events', async () => {
    const menu = add((element) => element.setAttribute('popover', 'manual'));
    menu.showPopover();
    await vi.waitFor(() => expect(marked()).toBe(true));
    menu.hidePopover();
    await vi.waitFor(() => expect(marked()).toBe(false));
  });

  it('drops the mark when asked once an open menu is taken out of the page', async () => {
    const menu = add((element) => element.setAttribute('popover', 'manual'));
    menu.showPopover();
    await vi.waitFor(() => expect(marked()).toBe(true));
    menu.remove();
    marker.refresh();
    await vi.waitFor(() => expect(marked()).toBe(false));
  });

  it('marks the root while a dialog is shown', async () => {
    const dialog = add((element) => element.classList.add('tw:modal', 'tw:modal-open'));
    marker.refresh();
    await vi.waitFor(() => expect(marked()).toBe(true));
    dialog.remove();
    marker.refresh();
    await vi.waitFor(() => expect(marked()).toBe(false));
  });
});
