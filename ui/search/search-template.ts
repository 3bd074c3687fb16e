/**
 * Answers the text of a group by its name or its number written in digits ("0" is the whole
 * match), or undefined for a group that does not exist or did not take part in the match.
 */
export type GroupLookup = (nameOrNumber: string) => string | undefined;

const nameChar = /[A-Za-z0-9_]/;

/**
 * The expansion of a replacement template, by the backend's rules: "$$" is one "$"; "$" and the
 * longest run of ASCII letters, digits and "_" is that group; "${…}" is the group named or
 * numbered between the braces; any other "$" stays literal. A missing group expands to nothing.
 */
export function expandTemplate(template: string, group: GroupLookup): string {
  let out = '';
  let pos = 0;
  while (pos < template.length) {
    const dollar = template.indexOf('$', pos);
    if (dollar === -1) return out + template.slice(pos);
    out += template.slice(pos, dollar);
    const after = dollar + 1;
    pos = after;
    if (after >= template.length) {
      out += '$';
    } else if (template[after] === '$') {
      out += '$';
      pos = after + 1;
    } else if (template[after] === '{') {
      const close = template.indexOf('}', after + 1);
      if (close === -1) {
        out += '$'; // the "{" and what follows are copied as they are
      } else {
        out += group(template.slice(after + 1, close)) ?? '';
        pos = close + 1;
      }
    } else {
      let end = after;
      while (end < template.length && nameChar.test(template[end])) end++;
      if (end === after) {
        out += '$';
      } else {
        out += group(template.slice(after, end)) ?? '';
        pos = end;
      }
    }
  }
  return out;
}

/** The groups of a browser match by the backend's names: digits for numbers, else a named group. */
export function groupsOf(match: RegExpExecArray): GroupLookup {
  return (name) => {
    if (/^[0-9]+$/.test(name)) {
      const number = Number(name);
      return number < match.length ? match[number] : undefined;
    }
    return match.groups !== undefined && Object.hasOwn(match.groups, name) ? match.groups[name] : undefined;
  };
}
