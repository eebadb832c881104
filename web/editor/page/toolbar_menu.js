// The toolbar on a narrow screen: what does not fit goes into a menu. Edit
// (Undo, Redo) and Export… stay in the bar; the File, View and programmers'
// groups move into "Menu", a fold that opens below the bar (Escape closes
// it, as does a button chosen in it), and come back in their order once the
// screen is wide again.
const NARROW = '(max-width: 800px)';

export function toolbarMenu(bar) {
    const tools = bar.querySelector('.tools');
    const groups = [...tools.children];
    const exportButton = document.getElementById('export');
    const exportHome = exportButton.parentElement;
    const exportNext = exportButton.nextSibling;
    const menu = document.createElement('details');
    menu.className = 'toolbar-menu';
    const summary = Object.assign(document.createElement('summary'), { textContent: 'Menu' });
    summary.setAttribute('aria-label', 'Menu: file, view and more');
    const panel = Object.assign(document.createElement('div'), { className: 'toolbar-menu-panel' });
    menu.append(summary, panel);
    const kept = (group) => group.getAttribute('aria-label') === 'Edit';
    const narrow = matchMedia(NARROW);
    const place = () => {
        if (narrow.matches) {
            bar.classList.add('narrow');
            tools.append(exportButton, menu);
            panel.append(...groups.filter((g) => !kept(g)));
        } else {
            bar.classList.remove('narrow');
            menu.open = false;
            menu.remove();
            exportHome.insertBefore(exportButton, exportNext);
            tools.append(...groups);
        }
    };
    narrow.addEventListener('change', place);
    place();
    menu.addEventListener('keydown', (event) => {
        if (event.key === 'Escape' && menu.open) {
            event.preventDefault();
            menu.open = false;
            summary.focus();
        }
    });
    panel.addEventListener('click', (event) => {
        if (event.target.closest('button')) {
            menu.open = false;
        }
    });
}
