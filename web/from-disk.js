// A classic script, which runs where the page's module is refused: opened
// from a file, the page says how to serve its folder. (A file of its own,
// not inline, so that a Content-Security-Policy of script-src 'self'
// lets it run.)
if (location.protocol === 'file:') {
  const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) || '/';
  document.getElementById('from-disk-folder').textContent =
    /^[\w\/.:-]+$/.test(folder) ? folder : `'${folder.replaceAll("'", "'\\''")}'`;
  document.getElementById('from-disk').hidden = false;
}
