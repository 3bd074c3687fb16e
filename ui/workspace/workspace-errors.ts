/** A failure as text: a string unchanged, the message of an error object, otherwise ''. */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return '';
}

/** Whether a failure says that the path is gone. */
export function isMissingPathError(text: string | null): boolean {
  return text !== null && (text.startsWith('resolveFailed') || text.startsWith('notFound'));
}

/** Looks a key up in the active catalogue; answers the key itself when the catalogue has no entry. */
export type Translate = (key: string, params?: Record<string, unknown>) => string;

/**
 * The message for a failure: "code" or "code: detail" becomes the catalogue's text of `errors.<code>`
 * with the detail filled in; anything the catalogue does not know is shown as it came.
 */
export function describeErrorWith(translate: Translate, failure: unknown): string {
  const text = errorText(failure);
  if (text === '') return translate('errors.unknown');
  const [code, ...rest] = text.split(': ');
  const key = `errors.${code}`;
  const translated = translate(key, { detail: rest.join(': ') });
  return translated === key ? text : translated;
}
