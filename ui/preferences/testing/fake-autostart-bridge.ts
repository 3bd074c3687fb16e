/** The launch-at-login plug-in as a switch that can be told to fail; store writes are taken and dropped. */
export class FakeAutostartBridge {
  readonly calls: string[] = [];
  enabled = false;
  failSwitch = false;
  failRead = false;

  constructor(readonly isDesktop = true) {}

  invoke<T>(cmd: string): Promise<T> {
    if (cmd === 'plugin:store|load') return Promise.resolve(1 as T);
    if (cmd === 'plugin:store|set') return Promise.resolve(null as T);
    this.calls.push(cmd);
    switch (cmd) {
      case 'plugin:autostart|is_enabled':
        return this.failRead ? Promise.reject('cannot read') : Promise.resolve(this.enabled as T);
      case 'plugin:autostart|enable':
      case 'plugin:autostart|disable':
        if (this.failSwitch) return Promise.reject('autostart folder is not writable');
        this.enabled = cmd === 'plugin:autostart|enable';
        return Promise.resolve(null as T);
      default:
        return Promise.reject(`unexpected ${cmd}`);
    }
  }
}
