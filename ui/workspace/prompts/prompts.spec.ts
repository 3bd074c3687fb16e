import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../../shell/desktop-bridge';
import { FakeCoordinator, provideEnglish, provideFakeCoordinator, settle, textOf } from '../testing/view-testing';
import { DeleteDialogComponent } from './delete-dialog.component';
import { UnsavedDialogComponent } from './unsaved-dialog.component';

async function mountBoth(isDesktop = true) {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({
    providers: [provideEnglish(), provideFakeCoordinator(fake), { provide: DesktopBridge, useValue: { isDesktop, invoke: () => Promise.resolve(null) } }],
  });
  const unsaved = TestBed.createComponent(UnsavedDialogComponent);
  const remove = TestBed.createComponent(DeleteDialogComponent);
  await settle(unsaved);
  await settle(remove);
  return { fake, unsaved, remove };
}

describe('the unsaved-changes prompt', () => {
  const cases = [
    { choice: 'cancel', label: 'Cancel' },
    { choice: 'discard', label: 'Discard' },
    { choice: 'save', label: 'Save' },
  ];
  for (const { choice, label } of cases) {
    it(`${label} forwards "${choice}"`, async () => {
      const { fake, unsaved } = await mountBoth();
      fake.unsavedPrompt.set({ fileName: 'notes.md' });
      await settle(unsaved);
      const button = (unsaved.nativeElement as HTMLElement).querySelector<HTMLElement>(`[data-choice="${choice}"]`)!;
      expect(textOf(button)).toBe(label);
      button.click();
      expect(fake.callsOf('resolveUnsavedPrompt')).toEqual([[choice]]);
    });
  }

  it('shows "Save" disabled in a browser, which has nowhere to save to', async () => {
    const { fake, unsaved } = await mountBoth(false);
    fake.unsavedPrompt.set({ fileName: 'notes.md' });
    await settle(unsaved);
    const enabled = ['cancel', 'discard', 'save'].map(
      (choice) => !(unsaved.nativeElement as HTMLElement).querySelector<HTMLButtonElement>(`[data-choice="${choice}"]`)!.disabled,
    );
    expect(enabled).toEqual([true, true, false]);
  });

  it('names the document, is a labelled modal dialog and stays open on Escape', async () => {
    const { fake, unsaved } = await mountBoth();
    const root = unsaved.nativeElement as HTMLElement;
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    fake.unsavedPrompt.set({ fileName: 'Untitled' });
    await settle(unsaved);
    const dialog = root.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(textOf(root.querySelector(`#${dialog.getAttribute('aria-labelledby')}`))).toBe('Unsaved changes');
    expect(textOf(root.querySelector('p'))).toBe('"Untitled" has unsaved changes. Do you want to save them?');
    dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    await settle(unsaved);
    expect(root.querySelector('[role="dialog"]')).not.toBeNull();
    expect(fake.calls).toEqual([]);
  });
});

describe('the delete prompt', () => {
  const cases = [
    { choice: 'cancel', label: 'Cancel', method: 'cancelDelete' },
    { choice: 'confirm', label: 'Move to Trash', method: 'confirmDelete' },
  ] as const;
  for (const { choice, label, method } of cases) {
    it(`${label} calls ${method}`, async () => {
      const { fake, remove } = await mountBoth();
      fake.deletePrompt.set({ path: '/p/a.md', isDir: false, name: 'a.md' });
      await settle(remove);
      const root = remove.nativeElement as HTMLElement;
      expect(textOf(root.querySelector('p'))).toBe('Move “a.md” to the Trash?');
      const button = root.querySelector<HTMLElement>(`[data-choice="${choice}"]`)!;
      expect(textOf(button)).toBe(label);
      button.click();
      expect(fake.callsOf(method)).toEqual([[]]);
    });
  }
});

describe('the prompts and the keyboard', () => {
  const cases = [
    {
      name: 'unsaved-changes',
      show: (fake: FakeCoordinator) => fake.unsavedPrompt.set({ fileName: 'a.md' }),
      hide: (fake: FakeCoordinator) => fake.unsavedPrompt.set(null),
    },
    {
      name: 'delete',
      show: (fake: FakeCoordinator) => fake.deletePrompt.set({ path: '/p/a.md', isDir: false, name: 'a.md' }),
      hide: (fake: FakeCoordinator) => fake.deletePrompt.set(null),
    },
  ];
  for (const { name, show, hide } of cases) {
    it(`the ${name} prompt takes the focus onto Cancel and gives it back when it closes`, async () => {
      const { fake, unsaved, remove } = await mountBoth();
      const fixture = name === 'delete' ? remove : unsaved;
      document.body.append(fixture.nativeElement as HTMLElement);
      const editor = document.body.appendChild(document.createElement('textarea'));
      editor.focus();
      show(fake);
      await settle(fixture);
      expect(document.activeElement?.getAttribute('data-choice')).toBe('cancel');
      hide(fake);
      await settle(fixture);
      expect(document.activeElement).toBe(editor);
      editor.remove();
    });
  }
});
