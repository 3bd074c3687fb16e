import { ShellApi, StoreLoadOptions } from './shell-api';

/**
 * A handle on one file of the shell's key-value store. The file is opened on first use and every
 * later call shares that opening; when opening fails, every later call answers that failure.
 */
export class KeyValueStoreFile {
  private rid: Promise<number> | null = null;

  constructor(
    private readonly shell: ShellApi,
    readonly fileName: string,
    private readonly options: StoreLoadOptions,
  ) {}

  private opened(): Promise<number> {
    this.rid ??= this.shell.storeLoad(this.fileName, this.options);
    return this.rid;
  }

  /** The stored value, or undefined when the key is not there. */
  async get(key: string): Promise<unknown> {
    const [value, exists] = await this.shell.storeGet(await this.opened(), key);
    return exists ? value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    await this.shell.storeSet(await this.opened(), key, value);
  }

  async save(): Promise<void> {
    await this.shell.storeSave(await this.opened());
  }
}

/** Auto-save delay of the store files, in milliseconds. */
export const storeAutoSaveMs = 100;
