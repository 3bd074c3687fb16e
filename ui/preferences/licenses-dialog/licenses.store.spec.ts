import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';

import { provideEnglish, settle } from '../../workspace/testing/view-testing';
import { LicensesDialogComponent } from './licenses-dialog.component';
import { LicensesStore, licensesAsset } from './licenses.store';

async function mount() {
  TestBed.configureTestingModule({ providers: [provideEnglish(), provideHttpClient(), provideHttpClientTesting()] });
  const fixture = TestBed.createComponent(LicensesDialogComponent);
  await settle(fixture);
  const root = fixture.nativeElement as HTMLElement;
  const part = (name: string) => root.querySelector(`[data-part="${name}"]`);
  return {
    fixture,
    part,
    http: TestBed.inject(HttpTestingController),
    licenses: TestBed.inject(LicensesStore),
    shown: async () => {
      await settle(fixture);
      return ['licensesLoading', 'licensesError', 'licensesText'].filter((name) => part(name) !== null);
    },
  };
}

describe('LicensesStore and its dialog', () => {
  it('fetches once: a second opening shows the text at once and makes no request', async () => {
    const { http, licenses, part, shown } = await mount();
    const first = licenses.show();
    expect(await shown()).toEqual(['licensesLoading']);
    http.expectOne(licensesAsset).flush('Package: demo\nMIT');
    await first;
    expect(await shown()).toEqual(['licensesText']);
    expect(part('licensesText')!.textContent).toBe('Package: demo\nMIT');
    licenses.dismiss();
    expect(await shown()).toEqual([]);
    await licenses.show();
    http.expectNone(licensesAsset);
    expect(await shown()).toEqual(['licensesText']);
  });

  it('starts no second fetch when reopened while the first still runs', async () => {
    const { http, licenses, shown } = await mount();
    const first = licenses.show();
    licenses.dismiss();
    const second = licenses.show();
    expect(await shown()).toEqual(['licensesLoading']);
    const requests = http.match(licensesAsset);
    expect(requests).toHaveLength(1);
    requests[0].flush('text');
    await Promise.all([first, second]);
    expect(licenses.content()).toBe('text');
  });

  it('shows the alert for a missing asset and retries on the next opening', async () => {
    const { http, licenses, shown } = await mount();
    const first = licenses.show();
    http.expectOne(licensesAsset).flush('missing', { status: 404, statusText: 'Not Found' });
    await first;
    expect(await shown()).toEqual(['licensesError']);
    licenses.dismiss();
    const second = licenses.show();
    expect(licenses.error()).toBe(false);
    http.expectOne(licensesAsset).flush('now here');
    await second;
    expect(await shown()).toEqual(['licensesText']);
  });

  it('shows an empty body for an empty asset', async () => {
    const { http, licenses, part, shown } = await mount();
    const first = licenses.show();
    http.expectOne(licensesAsset).flush('');
    await first;
    expect(await shown()).toEqual([]);
    expect(part('licensesBody')).not.toBeNull();
    licenses.show();
    http.expectNone(licensesAsset);
  });
});
