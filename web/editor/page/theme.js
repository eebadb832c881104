// The theme: System (the system's light or dark), Light or Dark, chosen in
// the View group and kept in this browser across reloads.
const THEME_KEY = 'gradient-editor-theme';
const THEMES = [['system', 'System'], ['light', 'Light'], ['dark', 'Dark']];

function kept() {
    try {
        const theme = localStorage.getItem(THEME_KEY);
        return THEMES.some(([value]) => value === theme) ? theme : 'system';
    } catch {
        return 'system';
    }
}

function apply(theme) {
    if (theme === 'system') {
        delete document.documentElement.dataset.theme;
    } else {
        document.documentElement.dataset.theme = theme;
    }
}

// Adds the Theme choice to group, and shows the kept theme.
export function themeChoice(group) {
    const select = document.createElement('select');
    select.setAttribute('aria-label', 'Theme');
    select.title = 'Theme: the system\'s, light or dark';
    select.className = 'theme';
    for (const [value, text] of THEMES) {
        select.append(Object.assign(document.createElement('option'), { value, textContent: text }));
    }
    select.value = kept();
    apply(select.value);
    select.addEventListener('change', () => {
        apply(select.value);
        try {
            localStorage.setItem(THEME_KEY, select.value);
        } catch {
            // Not kept: the theme holds until the page goes.
        }
    });
    const label = Object.assign(document.createElement('label'), { className: 'theme-choice' });
    label.append('Theme ', select);
    group.append(label);
    return select;
}
