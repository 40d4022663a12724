-- The editor as docs/images/editor-neovim.png shows it: the scenario setup,
-- line numbers, and, once the diagnostic has arrived, the quick-fix menu on
-- its row. Used by screenshot.sh.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
package.path = here .. '/?.lua;' .. package.path
vim.o.background = 'dark'
vim.o.termguicolors = true
vim.o.number = true
vim.o.signcolumn = 'yes'
vim.o.laststatus = 2
vim.o.showmode = false
vim.cmd('highlight SignColumn guibg=NONE ctermbg=NONE')
require('scenario').setup({ cmd = { os.getenv('SCENARIO_TOOL'), 'lsp' } })

vim.api.nvim_create_autocmd('VimEnter', {
  once = true,
  callback = function()
    local buf = vim.api.nvim_get_current_buf()
    local function show()
      local found = vim.diagnostic.get(buf)
      if #found == 0 then
        vim.defer_fn(show, 100)
        return
      end
      vim.api.nvim_win_set_cursor(0, { found[1].lnum + 1, 0 })
      vim.cmd('redraw')
      local ready = io.open(os.getenv('SCENARIO_READY'), 'w')
      if ready then ready:close() end
      vim.lsp.buf.code_action({ only = { 'quickfix' } })
    end
    vim.defer_fn(show, 100)
  end,
})
