import { previewRunClass } from '../preview-blocks';

/** What a preview container shows, without the elements that hold its pieces. */
export function shownHtml(container: Element): string {
  return [...container.children]
    .map((run) => (run.classList.contains(previewRunClass) ? run.innerHTML : run.outerHTML))
    .join('');
}
