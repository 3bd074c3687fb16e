import { TestBed } from '@angular/core/testing';

import { ViewerStore } from './viewer.store';

describe('ViewerStore', () => {
  let store: ViewerStore;
  let revoke: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    TestBed.resetTestingModule();
    store = TestBed.inject(ViewerStore);
    revoke = vi.spyOn(URL, 'revokeObjectURL');
  });

  afterEach(() => revoke.mockRestore());

  it('revokes the shown URL when another replaces it, and on reset', () => {
    const first = URL.createObjectURL(new Blob(['a']));
    const second = URL.createObjectURL(new Blob(['b']));
    store.show(first);
    expect(revoke).not.toHaveBeenCalled();
    store.show(second);
    expect(revoke).toHaveBeenCalledWith(first);
    store.reset();
    expect(revoke).toHaveBeenLastCalledWith(second);
    expect(store.objectUrl()).toBeNull();
  });

  it('reset with nothing shown revokes nothing', () => {
    store.reset();
    expect(revoke).not.toHaveBeenCalled();
  });
});
