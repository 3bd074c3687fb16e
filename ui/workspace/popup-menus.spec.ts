import { TestBed } from '@angular/core/testing';

import { SidebarComponent } from './sidebar/sidebar.component';
import { TabBarComponent } from './tab-bar/tab-bar.component';
import { FakeCoordinator, provideEnglish, provideFakeCoordinator, settle } from './testing/view-testing';
import { WorkspaceStore } from './workspace.store';

describe('the popup menus of the tree and the tab bar', () => {
  afterEach(() => document.querySelectorAll('[id^="root"]').forEach((element) => element.remove()));

  it('opening one closes the other', async () => {
    TestBed.configureTestingModule({ providers: [provideEnglish(), provideFakeCoordinator(new FakeCoordinator())] });
    const store = TestBed.inject(WorkspaceStore);
    store.openFolderWorkspace('/p', [{ name: 'a.md', path: '/p/a.md', isDir: false, children: [] }]);
    store.restoreTabs(['/p/a.md'], '/p/a.md');
    const sidebar = TestBed.createComponent(SidebarComponent);
    const tabs = TestBed.createComponent(TabBarComponent);
    document.body.append(sidebar.nativeElement, tabs.nativeElement);
    await settle(sidebar);
    await settle(tabs);
    const openedMenus = async () => {
      await settle(sidebar);
      await settle(tabs);
      return [...document.querySelectorAll('[role="menu"]')].filter((menu) => menu.matches(':popover-open')).length;
    };
    const menuOn = (host: HTMLElement, selector: string) =>
      host
        .querySelector(selector)!
        .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 10, clientY: 10 }));

    menuOn(tabs.nativeElement, '[role="tab"]');
    expect(await openedMenus()).toBe(1);
    menuOn(sidebar.nativeElement, '[data-path="/p/a.md"]');
    expect(await openedMenus()).toBe(1);
    expect(tabs.componentInstance.tabMenu()).toBeNull();
    menuOn(tabs.nativeElement, '[role="tab"]');
    expect(await openedMenus()).toBe(1);
    expect(sidebar.componentInstance.nodeMenu()).toBeNull();
  });
});
