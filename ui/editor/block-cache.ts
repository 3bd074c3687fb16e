/**
 * Rendered pieces of a document by key, valid for one setting (the theme, the interface texts, the
 * document's reference definitions). A render starts with `begin`, looks pieces up and stores new ones,
 * and ends with `end`: only what that render used is kept, and a change of setting drops everything.
 */
export class BlockCache<V> {
  private setting: string | null = null;
  private entries = new Map<string, V>();
  private used = new Map<string, V>();

  begin(setting: string): void {
    if (setting !== this.setting) this.entries.clear();
    this.setting = setting;
    this.used = new Map();
  }

  get(key: string): V | undefined {
    const value = this.entries.get(key) ?? this.used.get(key);
    if (value !== undefined) this.used.set(key, value);
    return value;
  }

  set(key: string, value: V): void {
    this.used.set(key, value);
  }

  /** Ends a render that stopped part-way: what it stored is kept beside what was there. */
  abandon(): void {
    for (const [key, value] of this.used) this.entries.set(key, value);
    this.used = new Map();
  }

  end(): void {
    this.entries = this.used;
    this.used = new Map();
  }
}
